# What keeps a fresh build on a two-core machine short. The shipped code is optimised with full
# debug info, which is split off after linking (mbtq_split_debug_info); what is never shipped
# (tests, tools, benchmarks) drops the debug info, and the test programs are only lightly
# optimised: their time goes into the libraries they call.

# Headers that nearly every unit of a room parses: read once per target from a precompiled
# header instead of once per unit.
set(MBTQ_CORE_PCH <nlohmann/json.hpp> <string> <string_view> <vector> <map> <memory>
  <functional> <filesystem> <optional> <algorithm>)
set(MBTQ_GUI_PCH ${MBTQ_CORE_PCH} <QWidget> <QString> <QApplication>)
set(MBTQ_TEST_PCH ${MBTQ_CORE_PCH} <gtest/gtest.h>)

# mbtq_unshipped(<target>): built for the developers only. The linker also leaves out the debug
# info of the libraries, which would otherwise make every test program a hundred megabytes.
function(mbtq_unshipped target)
  target_compile_options(${target} PRIVATE -g0)
  target_link_options(${target} PRIVATE -Wl,--strip-debug)
endfunction()

# mbtq_test_target(<target> headers...): a test program or test library: no debug info, light
# optimisation, precompiled test headers.
function(mbtq_test_target target)
  mbtq_unshipped(${target})
  target_compile_options(${target} PRIVATE -O1)
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

# mbtq_split_debug_info(<target>): the target's debug info moves to build/debug/<file>.debug,
# linked to the stripped file by name, so crash reports can still be read beside the build.
function(mbtq_split_debug_info target)
  set(debug_dir ${CMAKE_BINARY_DIR}/debug)
  set(debug_file ${debug_dir}/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${debug_dir}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${debug_file}
            $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
