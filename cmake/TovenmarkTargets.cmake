# One static library per subsystem folder; every .cpp below the folder is
# part of it, so adding a file needs no edit here. A folder made a library
# of its own earlier is left out of the library of the folder above it.
function(tvm_subsystem_library name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  get_property(_taken GLOBAL PROPERTY TVM_LIBRARY_DIRS)
  foreach(_t IN LISTS _taken)
    list(FILTER _srcs EXCLUDE REGEX "^${_t}/")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TVM_LIBRARY_DIRS "${dir}")
  if(NOT _srcs MATCHES "\\.cpp")
    # A folder that has no code yet still links as a dependency.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test program per folder of tests/, each discovered by ctest. The
# folders a test needs (program folder, shared fixtures) are compiled into
# the test support library, because discovery splits an environment list.
function(tvm_test_folder dir)
  get_filename_component(_name "${dir}" NAME)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  if(NOT _srcs)
    return()
  endif()
  set(_exe test_${_name})
  add_executable(${_exe} ${_srcs})
  target_link_libraries(${_exe} PRIVATE tvm_test_support ${ARGN})
  set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  gtest_discover_tests(${_exe}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()
