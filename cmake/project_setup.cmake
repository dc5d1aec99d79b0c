# Common flags, GoogleTest and the test helper shared by every directory.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-Wall -Wextra -Werror)
if(WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  # No static runtime: host errors are thrown across DLL boundaries, so every module
  # shares libstdc++-6.dll, libgcc_s_dw2-1.dll and libwinpthread-1.dll.
  set(CMAKE_SHARED_LIBRARY_PREFIX "")
endif()

option(ORVEX_SANITIZE "Build with ASan and UBSan" OFF)
if(ORVEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's own sources are not held to our warning level.
foreach(t gtest gtest_main gmock gmock_main)
  if(TARGET ${t})
    target_compile_options(${t} PRIVATE -w)
  endif()
endforeach()

include(GoogleTest)
enable_testing()

# One ctest entry per test case by default. Where every program start is expensive (Wine run
# through an emulator), one entry per test program instead.
option(ORVEX_TEST_PER_PROGRAM "Register each test program with ctest as one test" OFF)

# orvex_add_gtest(NAME <target> SOURCES ... [LIBS ...] [WORKING_DIRECTORY dir] [FOREGROUND])
# FOREGROUND: the cases look at keyboard focus or the active window, which belong to the one
# foreground process of the desktop; such cases never run beside each other.
function(orvex_add_gtest)
  cmake_parse_arguments(T "FOREGROUND" "NAME;WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  set(lock "")
  if(T_FOREGROUND)
    set(lock RESOURCE_LOCK foreground)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  if(ORVEX_TEST_PER_PROGRAM)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 1800 ${lock})
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                         WORKING_DIRECTORY ${T_WORKING_DIRECTORY} PROPERTIES TIMEOUT 300 ${lock})
  endif()
endfunction()

# Everything a component or the host ships lands in one staging tree:
# build/<preset>/stage/orvex.exe, stage/components/*.dll, stage/components/help/...
set(ORVEX_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
