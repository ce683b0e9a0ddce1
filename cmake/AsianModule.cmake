# Helpers shared by every module, test, benchmark and fuzz folder.
#
# asian_module(NAME n [DEPS targets...] [SOURCES extra...] [EXCLUDE files...])
#   One static PIC library made of the *.cc files of the calling folder (not
#   its subfolders) plus any extra (generated) sources. The project root and
#   the build root are on the include path, so headers are included as
#   "foundation/core/memory_hooks.h".
# asian_test(NAME n [DEPS targets...])
#   One GoogleTest executable made of the *_test.cc files of the calling folder.
# asian_bench(...), asian_fuzz(...): see below.
# asian_finish_library()
#   Builds libasian_ocr.so from every module (called once, at the top level).

set_property(GLOBAL PROPERTY ASIAN_MODULES "")

# Adds every folder below root (root included) that holds a CMakeLists.txt.
function(asian_add_folders root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    add_subdirectory(${rel})
  endforeach()
endfunction()

function(asian_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;SOURCES;PUBLIC_LIBS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(x IN LISTS M_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  add_library(${M_NAME} STATIC ${srcs} ${M_SOURCES})
  target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${CMAKE_BINARY_DIR})
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS} ${M_PUBLIC_LIBS})
  target_compile_definitions(${M_NAME} PRIVATE ASIAN_BUILDING_LIBRARY=1)
  set_property(GLOBAL APPEND PROPERTY ASIAN_MODULES ${M_NAME})
endfunction()

function(asian_test)
  cmake_parse_arguments(T "" "NAME" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  if(NOT srcs AND NOT T_SOURCES)
    return()  # a test folder that has no test yet
  endif()
  add_executable(${T_NAME} ${srcs} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${CMAKE_BINARY_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    ASIAN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    ASIAN_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# asian_bench(NAME bench_x SOURCES files... DEPS targets...)
#   One Google Benchmark executable (in build/bin, run by ./dev bench).
function(asian_bench)
  cmake_parse_arguments(B "" "NAME" "DEPS;SOURCES" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_include_directories(${B_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${CMAKE_BINARY_DIR})
  target_link_libraries(${B_NAME} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# asian_fuzz(NAME fuzz_x SOURCES files... DEPS targets...)
#   One libFuzzer executable (built with clang by ./dev test, run by fuzz/run_all.sh).
function(asian_fuzz)
  cmake_parse_arguments(F "" "NAME" "DEPS;SOURCES" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_include_directories(${F_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include ${CMAKE_BINARY_DIR})
  target_link_libraries(${F_NAME} PRIVATE ${F_DEPS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
endfunction()

function(asian_finish_library)
  get_property(mods GLOBAL PROPERTY ASIAN_MODULES)
  # Tools (resource writers, generators) are not part of the shipped library.
  list(FILTER mods EXCLUDE REGEX "^tools_")
  # Every object of every module goes in; linking the modules as well brings
  # their outside libraries (their archives add nothing more).
  set(objects)
  foreach(m IN LISTS mods)
    list(APPEND objects $<TARGET_OBJECTS:${m}>)
  endforeach()
  add_library(asian_ocr SHARED ${CMAKE_SOURCE_DIR}/cmake/empty.c ${objects})
  target_link_libraries(asian_ocr PRIVATE ${mods})
  target_include_directories(asian_ocr PUBLIC ${CMAKE_SOURCE_DIR}/include)
  # Our operator new/delete and the C++ run time stay inside the library: the
  # version script keeps every symbol but the C exports local, and the run time
  # is linked statically so that its own allocations use our hooks too.
  target_link_options(asian_ocr PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/exports.map
    -static-libstdc++ -static-libgcc -Wl,--no-undefined -Wl,-Bsymbolic)
  set_target_properties(asian_ocr PROPERTIES
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/exports.map
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
endfunction()
