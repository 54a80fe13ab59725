# The configuration the game ships in (sourced by run-game.sh and run-tests.sh, so that the tests
# build exactly what the players run): release with debug information, gcc, the game's own heap.
GUMO_SHIPPED_CMAKE_ARGS=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
                         -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++)
