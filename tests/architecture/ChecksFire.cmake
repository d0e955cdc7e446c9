# Builds small trees that break one rule each and runs the link check (by configuring the tree as
# a project), the include check or the member case check on them: each must fail and name the
# fault, and a tree that keeps the rules must pass. Run with -DROOT, -DWIDGETS_DIR, -DWORK,
# -DGENERATOR, -DCXX and -DPYTHON (the member case check is left out without it).
cmake_minimum_required(VERSION 3.25)

set(failures "")

# write_tree(NAME PATH CONTENT [PATH CONTENT ...]): a fresh tree under WORK.
function(write_tree name)
  set(tree "${WORK}/${name}")
  file(REMOVE_RECURSE "${tree}")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs path content)
    file(WRITE "${tree}/${path}" "${content}\n")
  endwhile()
endfunction()

# expect(NAME RESULT OUTPUT EXPECTED): EXPECTED empty means the check must pass.
function(expect name result output expected)
  set(fault "")
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      set(fault "${name}: the check failed on a tree that keeps the rules:\n${output}")
    endif()
  elseif(result EQUAL 0)
    set(fault "${name}: the check passed; expected it to report \"${expected}\"")
  else()
    string(FIND "${flat}" "${expected}" at)
    if(at EQUAL -1)
      set(fault "${name}: the check failed without \"${expected}\":\n${output}")
    endif()
  endif()
  if(fault)
    set(failures "${failures}${fault}\n" PARENT_SCOPE)
  endif()
endfunction()

# A project of util, model and midi libraries and one library defined under tests/; Extra is
# appended to the CMakeLists.txt of each folder given, as "folder" "cmake code" pairs.
function(check_links name expected)
  set(util "add_library(corvanel_util STATIC util.cpp)")
  set(model "add_library(corvanel_model STATIC model.cpp)
target_link_libraries(corvanel_model PUBLIC corvanel_util)")
  set(midi "add_library(corvanel_midi STATIC midi.cpp)
target_link_libraries(corvanel_midi PRIVATE corvanel_util)")
  set(app "add_executable(corvanel main.cpp)
target_link_libraries(corvanel PRIVATE corvanel_model corvanel_midi)")
  set(doubles "add_library(corvanel_scripted_synth STATIC synth.cpp)
target_link_libraries(corvanel_scripted_synth PUBLIC corvanel_midi)")
  set(extra ${ARGN})
  while(extra)
    list(POP_FRONT extra folder code)
    string(APPEND ${folder} "\n${code}")
  endwhile()
  write_tree(${name}
    CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(Tree LANGUAGES CXX)
include(${ROOT}/cmake/CheckLinks.cmake)
add_subdirectory(src/util)
add_subdirectory(src/model)
add_subdirectory(src/midi)
add_subdirectory(src/app)
add_subdirectory(tests/support)
corvanel_check_links()"
    src/util/CMakeLists.txt "${util}" src/util/util.cpp "// util"
    src/model/CMakeLists.txt "${model}" src/model/model.cpp "// model"
    src/midi/CMakeLists.txt "${midi}" src/midi/midi.cpp "// midi"
    src/app/CMakeLists.txt "${app}" src/app/main.cpp "int main() {}"
    tests/support/CMakeLists.txt "${doubles}" tests/support/synth.cpp "// synth")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${WORK}/${name} -B ${WORK}/${name}/build -G ${GENERATOR}
      -DCMAKE_CXX_COMPILER=${CXX}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  expect(${name} "${result}" "${output}" "${expected}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

check_links(links-kept "")
check_links(links-upward
  "corvanel_util (src/util) links corvanel_model (src/model), which is not below it"
  util "target_link_libraries(corvanel_util PRIVATE corvanel_model)")
check_links(links-sideways
  "corvanel_midi (src/midi) links corvanel_model (src/model), which is not below it"
  midi "target_link_libraries(corvanel_midi PUBLIC corvanel_model)")
check_links(links-a-double
  "corvanel (src/app) links corvanel_scripted_synth, defined in tests/support/, which only tests"
  app "target_link_libraries(corvanel PRIVATE corvanel_scripted_synth)")
check_links(links-a-test-main
  "corvanel_model (src/model) links corvanel_test_main_core, which only tests"
  model "target_link_libraries(corvanel_model PRIVATE corvanel_test_main_core)")
check_links(links-widgets-below-the-toolkit
  "corvanel_midi (src/midi) links Qt6::Widgets, but src/midi stays below the toolkit"
  midi "target_link_libraries(corvanel_midi PRIVATE Qt6::Widgets)")

# A tree of sources that keeps the rules, with the file Path changed to Content.
function(check_includes name expected path content)
  write_tree(${name}
    src/util/Text.h "#pragma once\n#include <QString>"
    src/model/Patch.h "#pragma once\n#include \"util/Text.h\"\n#include <vector>"
    src/model/Patch.cpp "#include \"Patch.h\"\n#include \"model/Patch.h\""
    src/midi/Port.cpp "#include \"util/Text.h\"\n#include <QObject>"
    src/interface/controls/Knob.h "#pragma once\n#include <QWidget>\n#include \"util/Text.h\""
    tools/corvanel-tool/Main.cpp "#include \"model/Patch.h\"\n#include <QApplication>"
    tools/corvanel-emu/Emulator.h "#pragma once\n#include \"model/Patch.h\""
    tests/support/Double.h "#pragma once\n#include \"model/Patch.h\"")
  if(path)
    file(WRITE "${WORK}/${name}/${path}" "${content}\n")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT=${WORK}/${name} -DWIDGETS_DIR=${WIDGETS_DIR}
      -P ${ROOT}/cmake/CheckIncludes.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  expect(${name} "${result}" "${output}" "${expected}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

check_includes(includes-kept "" "" "")
check_includes(includes-upward
  "src/util/Text.h includes \"model/Patch.h\" (src/model), which is not below src/util"
  src/util/Text.h "#include \"model/Patch.h\"")
check_includes(includes-sideways
  "src/midi/Port.cpp includes \"model/Patch.h\" (src/model), which is not below src/midi"
  src/midi/Port.cpp "#include \"model/Patch.h\"")
check_includes(includes-between-tools
  "tools/corvanel-tool/Main.cpp includes \"corvanel-emu/Emulator.h\" (tools/corvanel-emu)"
  tools/corvanel-tool/Main.cpp "#include \"corvanel-emu/Emulator.h\"")
check_includes(includes-a-double
  "src/interface/controls/Knob.h includes \"support/Double.h\" from tests/support/Double.h"
  src/interface/controls/Knob.h "#include \"support/Double.h\"")
check_includes(includes-widgets-below-the-toolkit
  "src/model/Patch.cpp includes <QDialog>, a Qt Widgets header"
  src/model/Patch.cpp "  #  include <QDialog>")
check_includes(includes-widgets-module-below-the-toolkit
  "src/util/Text.h includes <QtWidgets/QLabel>, a Qt Widgets header"
  src/util/Text.h "#include <QtWidgets/QLabel>")

# The window, two of its parts and a button, with the file Path changed to Content.
function(check_editor_parts name expected path content)
  write_tree(${name}
    src/editor/TEditorForm.h "#pragma once\n#include \"editor/XBankDocument.h\""
    src/editor/EditorColumns.cpp "#include \"editor/TEditorForm.h\"\nvoid TEditorForm::Build() {}"
    src/editor/XBankDocument.h "#pragma once\n#include \"model/XPatch.h\""
    src/editor/XEditHistory.cpp "#include \"editor/XEditHistory.h\""
    src/editor/XPatchButton.cpp "#include \"editor/XPatchButton.h\"")
  if(path)
    file(WRITE "${WORK}/${name}/${path}" "${content}\n")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT=${WORK}/${name} -P ${ROOT}/cmake/CheckEditorParts.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  expect(${name} "${result}" "${output}" "${expected}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

check_editor_parts(parts-kept "" "" "")
check_editor_parts(parts-reach-the-window
  "src/editor/XEditHistory.cpp includes the window's header but is no part of the window"
  src/editor/XEditHistory.cpp "#include \"editor/TEditorForm.h\"")
check_editor_parts(a-button-reaches-the-window
  "src/editor/XPatchButton.cpp includes the window's header but is no part of the window"
  src/editor/XPatchButton.cpp "#include \"editor/TEditorForm.h\"")
check_editor_parts(parts-meet-outside-the-window
  "src/editor/XEditHistory.cpp includes the part XBankDocument: parts meet only in the window"
  src/editor/XEditHistory.cpp "#include \"editor/XBankDocument.h\"")

# check_member_case(NAME EXPECTED CONTENT): the member case check on a tree of one header.
function(check_member_case name expected content)
  file(REMOVE_RECURSE "${WORK}/${name}")
  file(WRITE "${WORK}/${name}/src/Widget.h" "${content}\n")
  execute_process(COMMAND ${PYTHON} ${ROOT}/tests/architecture/member-case.py ${WORK}/${name}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  expect(${name} "${result}" "${output}" "${expected}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

if(PYTHON)
  check_member_case(members-kept "" [=[
#include <functional>
class XWidget : public QObject {
    Q_OBJECT
public:
    enum class TKind { plain, bold };
    int Count() const { int counted = Total; return counted; }
    std::function<void(int value)> OnChange = [](int value) { int seen = value; (void)seen; };
    static constexpr int Limit = 3;
private:
    struct XRow { int Width = 0; bool Shown{}; };
    std::array<XRow, Limit> Rows{};
    int Total = 0, Spare : 4;
};
inline void Paint(int width) { struct { int Left; } at{width}; (void)at; }]=])
  check_member_case(a-private-member-in-camelCase "src/Widget.h:4: data member 'count' is not" [=[
class XWidget {
public:
    int Count() const { return count; }
private: int count = 0;
};]=])
  check_member_case(a-member-after-a-lambda "data member 'pressed' is not PascalCase" [=[
struct XKey {
    std::function<void()> OnClick = [] { int local = 0; (void)local; };
    bool pressed = false;
};]=])
  check_member_case(a-member-of-a-local-struct "data member 'width' is not PascalCase" [=[
inline int Widest() {
    struct XCase { int width; } cases[] = {{1}, {2}};
    return cases[1].width;
}]=])
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
