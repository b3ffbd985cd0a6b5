# Sources of this area: target_sources(userreport_definitions PRIVATE ...)
