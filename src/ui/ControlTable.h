// SPDX-License-Identifier: MIT
// The controls of the main window's client area, each described once: one row per control
// with everything the window does with it. The window creates the controls from these rows
// (CreateControls), binds their events (BindEvents), names them for assistive technology
// (DescribeControls), hands the diagram's layout its controls (diagram/FormDiagram.cpp), and
// the parameter handlers and setters find the slider or list, label and drag flag of a
// parameter here (FormControls.cpp). The rows are in the order the controls are made, which
// is also the order they stack in.
//
// A row points at the window's member that holds the control (the member's name is the
// control's objectName) and at the window's handlers; the window's members and handlers keep
// the program's names, the table only lists them.
#pragma once

#include "ui/diagram/DiagramGeometry.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>
#include <span>
#include <variant>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class TComboBox;
class TMerrowMainForm;
class TTrackBar;

// The kind of a control, by the member that holds it: a label, a drop-down list, a slider, a
// push button or the progress bar. The alternatives are in the order of TControlClass.
using TControlMember =
    std::variant<QLabel * TMerrowMainForm::*, TComboBox * TMerrowMainForm::*,
                 TTrackBar * TMerrowMainForm::*, QPushButton * TMerrowMainForm::*,
                 QProgressBar * TMerrowMainForm::*>;

enum class TControlClass
{
    Label,
    Combo,
    TrackBar,
    Button,
    Progress,
};

struct TControlRow
{
    const char *name;      // the member's name, and the control's objectName
    TControlMember member; // where the window keeps the control
    QRect designed;        // left, top, width, height at 96 dpi in the client area
    bool shown = true;     // visible at start
    int tab = -1;          // place in the keyboard order; -1 takes no focus

    // The text at start: a label's text, a button's caption, the prompt of an editable list.
    // text() when set (a text the program makes), else the fixed text.
    const char *fixedText = nullptr;
    QString (*text)() = nullptr;

    // Labels: alignment (always top-aligned as well), whether the label takes the size of its
    // text, wraps its words, and lies on the diagram (no background: the diagram shows
    // through).
    Qt::AlignmentFlag align = Qt::AlignLeft;
    bool autoSize = true;
    bool wordWrap = false;
    bool onDiagram = false;

    // Lists: typed text allowed, sorted, drawn without a frame, and the items at start.
    bool editable = false;
    bool sorted = false;
    bool flat = false;
    QStringList (*items)() = nullptr;

    // Sliders and the progress bar: orientation, range, page step and position at start.
    Qt::Orientation orientation = Qt::Horizontal;
    int minimum = 0;
    int maximum = 0;
    int page = 0;
    int position = 0;
    // Keeps its distance from the bottom edge when the diagram sets the client height.
    bool anchoredToBottom = false;

    // The parameter the control shows (a slider or list that sets it, or the label beside
    // it); 0 for none.
    int param = 0;
    // A slider's flag, set while its thumb is held: the refresh timer re-sends the parameter.
    bool TMerrowMainForm::*dragFlag = nullptr;

    // Handlers: a list's or slider's change (a button's click), a slider's change while its
    // thumb moves, a list's opening.
    void (TMerrowMainForm::*change)() = nullptr;
    void (TMerrowMainForm::*changing)(int NewPos, bool &AllowChange) = nullptr;
    void (TMerrowMainForm::*dropDown)() = nullptr;

    // What assistive technology calls the control (which radio and what it sets); null: its
    // own text.
    const char *accessibleName = nullptr;

    // The control as the diagram's layout knows it, when the diagram places it.
    std::optional<TDiagramControl> diagram = std::nullopt;

    TControlClass Class() const { return static_cast<TControlClass>(member.index()); }
};

// Every control of the client area, in the order they are made.
std::span<const TControlRow> ControlTable();

// The row of the control named so (its objectName), or null.
const TControlRow *FindControlRow(const QString &name);

// The rows of a parameter's control (slider or list) and of its label (null when none).
struct TParamControls
{
    const TControlRow *control = nullptr;
    const TControlRow *label = nullptr;
};
TParamControls ParamControls(int index);

// The control a row points at in a window (null before the window made it).
QWidget *ControlOf(const TMerrowMainForm &form, const TControlRow &row);

// The same, as its own type: W is QLabel, TComboBox, TTrackBar, QPushButton or QProgressBar,
// the type of the row's member (another type throws std::bad_variant_access).
template <class W, class Form = TMerrowMainForm>
W *ControlAs(const Form &form, const TControlRow &row)
{
    return form.*std::get<W * Form::*>(row.member);
}
