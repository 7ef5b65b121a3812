# Build conventions shared by every folder: warnings, sanitizers, extended precision, and the
# helpers that make one library per folder and one test program per test folder.
include(CheckCXXSourceCompiles)

check_cxx_source_compiles([=[
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64, "no 64-bit significand");
int main() { return 0; }
]=] ZAVIX_HAS_EXTENDED_PRECISION)
if(NOT ZAVIX_HAS_EXTENDED_PRECISION)
  message(FATAL_ERROR "This machine's long double has no 64-bit significand; the resistance "
                      "equations and the polynomial evaluation need extended precision (x86-64).")
endif()

add_compile_options(-Wall -Wextra)
if(ZAVIX_WERROR)
  add_compile_options(-Werror)
  # GCC 12 at -O3 warns of an overlapping copy inside std::string's own "text" + string (its bug
  # 105651, mended in GCC 13): the warning stays, it just does not stop the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-error=restrict)
  endif()
endif()
if(ZAVIX_SANITIZE)
  # -O1, after the build type's level: the sanitizers' own choice, and at -O2 both of them together
  # more than double the compile time of a test file.
  add_compile_options(-O1 -fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZAVIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZAVIX_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
  endif()
  # Coverage instrumentation everywhere, the fuzzer's own main only in the fuzz programs.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# zavix_small(TARGET...): the window's own rooms are built for size in the optimized builds. What
# they do is paint a small window and answer its messages, where the code's own pages (a third of
# the console's resident memory) count for more than its speed; the link, the conversions and the
# command line keep the build type's level. Sanitized and fuzzed builds keep theirs.
function(zavix_small)
  if(NOT ZAVIX_SANITIZE AND NOT ZAVIX_FUZZ)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Os>)
    endforeach()
  endif()
endfunction()

# zavix_library(NAME DIR [DEPS ...]): a static library of every .cpp directly in DIR (an
# interface library while the folder has none yet). Includes are written from the project root.
function(zavix_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# zavix_test(NAME [REALTIME|TIMING] SOURCES... LIBS ...): one GoogleTest program, its cases
# registered with CTest. REALTIME marks a program whose cases measure real time (reply windows,
# deadlines): its main raises the process's priority (tests/RealTimeMain.cpp), and each case
# counts for two of CTest's processors (the program and the simulator or X server it drives), so
# a small machine runs only as many of them at once as it has processors for. TIMING marks one
# whose margins are tens of milliseconds: its cases run alone, under the real-time policy.
function(zavix_test name)
  cmake_parse_arguments(T "REALTIME;TIMING" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  foreach(source ${T_SOURCES})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    if(NOT EXISTS ${source})
      message(${ZAVIX_MISSING_SOURCE} "${name}: ${source} does not exist; ${name} is not built")
      return()
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(ZAVIX_SANITIZE)
    # The test programs' own code unoptimised: the sanitizers check it as fully, the code under
    # test keeps its -O1, and the test files compile in a third of the time.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(T_TIMING)
    target_link_libraries(${name} PRIVATE ${T_LIBS} zavix_timing_main GTest::gtest pthread)
    list(APPEND T_PROPERTIES PROCESSORS 2 RUN_SERIAL TRUE)
  elseif(T_REALTIME)
    target_link_libraries(${name} PRIVATE ${T_LIBS} zavix_realtime_main GTest::gtest pthread)
    list(APPEND T_PROPERTIES PROCESSORS 2)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main pthread)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Lock files of the ports the tests open go to a folder of this build, never to the system's
  # lock folder, where other builds' and other users' runs take theirs.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-locks)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES}
                       ENVIRONMENT "ZAVIX_BUILD_DIR=${CMAKE_BINARY_DIR}"
                       ENVIRONMENT_MODIFICATION "ZAVIX_LOCK_DIR=set:${CMAKE_BINARY_DIR}/test-locks")
endfunction()

# Every sub-folder that has a CMakeLists.txt of its own.
function(zavix_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
