# The installed layout is the build tree's: programs and the packages loaded
# from beside them in bin/, the shared libraries and the report plug-in in lib/,
# and the database scripts in share/tavor/schema, which the programs find from
# their own folder. In the build tree that folder is a link to the sources.
# Targets are installed when they were built (OPTIONAL): a build folder that
# made only some programs (scripts/demo's) installs those.
set(TAVOR_SCHEMA_LINK ${CMAKE_BINARY_DIR}/share/tavor/schema)
if(NOT EXISTS ${TAVOR_SCHEMA_LINK})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/tavor)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/schema ${TAVOR_SCHEMA_LINK} SYMBOLIC)
endif()

foreach(program TSCorvantaServer TSCorvantaSetup TavorPos quillonhost rptprint rptdesign)
    if(TARGET ${program})
        set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
        install(TARGETS ${program} RUNTIME DESTINATION bin OPTIONAL)
    endif()
endforeach()
foreach(library platform platform_sheet Corelink CorelinkForms VTComponentC5 Quillon)
    if(TARGET ${library})
        set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
        install(TARGETS ${library} LIBRARY DESTINATION lib OPTIONAL)
    endif()
endforeach()
foreach(package Ledgerkeep Lumivane)
    if(TARGET ${package})
        install(TARGETS ${package} LIBRARY DESTINATION bin OPTIONAL)
    endif()
endforeach()
install(DIRECTORY schema/ DESTINATION share/tavor/schema)
