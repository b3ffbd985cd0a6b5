# The optimised configuration users run: the demo, the install, the benchmarks and the
# second half of the tests build with these options (each in its own folder).
TAVOR_OPT_CMAKE_FLAGS=(-DCMAKE_BUILD_TYPE=Release -DTAVOR_SANITIZE=OFF -DTAVOR_UNITY=ON)
