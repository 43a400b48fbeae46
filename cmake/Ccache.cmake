# Compiles through ccache when the machine has it (scripts/setup.sh installs Debian's): a second
# build of the same sources, in this folder or in a fresh clone elsewhere, takes its objects from
# the cache. Paths in the cache's key and in the debug information are taken relative to the tree,
# so that clones at different places share the cache; the few sources that are given an absolute
# path of the tree (TOYSTAGE_SOURCE_DIR and the like) get it alone, not their whole target.
option(TOYSTAGE_CCACHE "Compile through ccache when it is installed" ON)
find_program(TOYSTAGE_CCACHE_PROGRAM ccache)
if(TOYSTAGE_CCACHE AND TOYSTAGE_CCACHE_PROGRAM AND NOT EMSCRIPTEN)
  get_filename_component(TOYSTAGE_TREE ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${TOYSTAGE_TREE} ${TOYSTAGE_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
  add_compile_options(-fdebug-prefix-map=${TOYSTAGE_TREE}=.)
endif()
