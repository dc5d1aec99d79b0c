# libFuzzer targets (clang only). Every target gets the same flags from here: the fuzzer,
# ASan and UBSan, and no recovery, so the first report of either sanitizer ends the run with
# the input that caused it instead of scrolling past while the fuzzer carries on.
set(ORVEX_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# orvex_add_fuzz_target(<name> SOURCES ... [LIBS ...])
# SOURCES holds the code under test as well as the target, so that the fuzzer sees its
# branches; LIBS only what it leans on. tools/fuzz runs the targets listed in
# <build>/fuzz/targets.txt (orvex_write_fuzz_target_list) on the seeds in fuzz/corpus/<name>.
function(orvex_add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ORVEX_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE ${ORVEX_FUZZ_FLAGS})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY ORVEX_FUZZ_TARGETS ${name})
endfunction()

# The list of targets, one a line, and `fuzz_targets`, which builds them all.
function(orvex_write_fuzz_target_list)
  get_property(targets GLOBAL PROPERTY ORVEX_FUZZ_TARGETS)
  list(JOIN targets "\n" lines)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/targets.txt "${lines}\n")
  add_custom_target(fuzz_targets DEPENDS ${targets})
endfunction()
