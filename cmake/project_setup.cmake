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
  # A 32-bit program marked large-address-aware has 4 GB of address space under 64-bit
  # Windows instead of 2: room for a library of millions of tracks.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--large-address-aware>)
  endif()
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

# Where 32-bit code runs only through qemu's user-mode emulator (tools/test turns this on),
# every test program runs without the cases that start threads. The emulator does not carry
# Wine's threads: there such a case dies inside qemu (a segmentation fault after Wine's
# "partial wakeup read", or "stack smashing detected", which no module of ours can report),
# and a program of nothing but four std::threads dies or hangs alike, while the same cases
# pass hundreds of runs wherever the code is native. They run in every other build, and in
# this one wherever 32-bit code is native. A new case that starts threads (a sort with more
# than one worker) joins this list.
option(ORVEX_TEST_EMULATED "32-bit programs run through an emulator here" OFF)
set(ORVEX_TEST_PROGRAM_ARGS "")
if(ORVEX_TEST_EMULATED)
  set(threaded_cases TitleformatFormat.ThreadsShareOneScript TrackOps.SortFollowsTheLogicalComparison
      TrackOps.WorkerCountDoesNotChangeTheOrder TrackOps.SortFinishesWhenAWorkerCannotStart)
  # The cases that rest the real cursor on the view and wait for its tooltip: under the
  # emulator the tip came late, the GDI count missed the objects the system keeps once a tip
  # has shown, and the program then died inside qemu. They run in every other build.
  list(APPEND threaded_cases SpectrumWindowTest.TooltipNamesTheNoteUnderTheMouse
       SpectrumWindowTest.TheTooltipShowsTheNoteOnOneLineAndItsFrequencyWholeOnTheNext
       SpectrumWindowTest.ScreenshotOfTheTooltip)
  list(JOIN threaded_cases ":" threaded_cases)
  set(ORVEX_TEST_PROGRAM_ARGS --gtest_filter=-${threaded_cases})
endif()

# orvex_add_gtest(NAME <target> SOURCES ... [LIBS ...] [WORKING_DIRECTORY dir] [FOREGROUND] [WINDOWLESS]
#                 [PROGRAM_LABEL label])
# FOREGROUND: the cases look at keyboard focus or the active window, which belong to the one
# foreground process of the desktop; such cases never run beside each other.
# PROGRAM_LABEL: the ctest label of the program's one entry where each program is one entry.
# WINDOWLESS: the cases need no window; they are compiled once and linked both into this
# program and into the one program of every such suite (orvex_add_windowless_suite).
function(orvex_add_gtest)
  cmake_parse_arguments(T "FOREGROUND;WINDOWLESS" "NAME;WORKING_DIRECTORY;PROGRAM_LABEL" "SOURCES;LIBS" ${ARGN})
  set(lock "")
  if(T_FOREGROUND)
    set(lock RESOURCE_LOCK foreground)
  endif()
  if(T_WINDOWLESS)
    # The libraries are linked by each program itself: objects of an object library reach
    # only the targets that link it directly.
    add_library(${T_NAME}_cases OBJECT ${T_SOURCES})
    target_link_libraries(${T_NAME}_cases PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    set_property(GLOBAL APPEND PROPERTY ORVEX_WINDOWLESS_CASES ${T_NAME}_cases)
    set_property(GLOBAL APPEND PROPERTY ORVEX_WINDOWLESS_LIBS ${T_LIBS})
    add_executable(${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE ${T_NAME}_cases ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  else()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  if(ORVEX_TEST_PER_PROGRAM)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} ${ORVEX_TEST_PROGRAM_ARGS} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 1800 ${lock})
    if(T_PROGRAM_LABEL)
      set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_PROGRAM_LABEL})
    endif()
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                         WORKING_DIRECTORY ${T_WORKING_DIRECTORY} PROPERTIES TIMEOUT 300 ${lock})
  endif()
endfunction()

# orvex_add_windowless_suite(<target> LABEL <label>): one program of the cases of every
# WINDOWLESS suite declared so far, registered as one ctest entry: one program start runs
# them all.
function(orvex_add_windowless_suite NAME)
  cmake_parse_arguments(T "" "LABEL" "" ${ARGN})
  get_property(cases GLOBAL PROPERTY ORVEX_WINDOWLESS_CASES)
  get_property(libs GLOBAL PROPERTY ORVEX_WINDOWLESS_LIBS)
  list(REMOVE_DUPLICATES libs)
  add_executable(${NAME})
  target_link_libraries(${NAME} PRIVATE ${cases} ${libs} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${NAME} COMMAND ${NAME} ${ORVEX_TEST_PROGRAM_ARGS} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${NAME} PROPERTIES TIMEOUT 1800 LABELS ${T_LABEL})
endfunction()

# Everything a component or the host ships lands in one staging tree:
# build/<preset>/stage/orvex.exe, stage/components/*.dll, stage/components/help/...
set(ORVEX_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
