// SPDX-License-Identifier: MIT
// The control table against the window it describes: every row is a control of the client
// area with its name, kind, rectangle, visibility, keyboard order and accessible name; every
// control of the client area is a row; the diagram places each row it names; and each row's
// handlers are bound, so that a gesture on a control sends its own parameter. A few rows are
// also checked against literal rectangles and pairings, so that a wrong row in the table is
// caught and not only carried into the window.
#include "ControlsFixture.h"

#include "ui/ClientArea.h"
#include "ui/diagram/DiagramGeometry.h"

#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <set>
#include <vector>

namespace {

const char *ClassName(TControlClass c)
{
    switch (c) {
    case TControlClass::Label:
        return "TLabel";
    case TControlClass::Combo:
        return "TComboBox";
    case TControlClass::TrackBar:
        return "TTrackBar";
    case TControlClass::Button:
        return "QPushButton";
    case TControlClass::Progress:
        return "QProgressBar";
    }
    return "";
}

// The table alone, before any window is made: a wrong pairing would break the window's making.
TEST(ControlTable, EachControlTheDiagramPlacesIsOneRow)
{
    std::vector<int> rowsOf(kDiagramControlCount, 0);
    for (const TControlRow &row : ControlTable()) {
        if (row.diagram)
            ++rowsOf[static_cast<std::size_t>(*row.diagram)];
    }
    for (std::size_t i = 0; i < kDiagramControlCount; ++i)
        EXPECT_EQ(rowsOf[i], 1) << "diagram control " << i;
}

TEST(ControlTable, EachParameterHasOneControlAndTheAnchorPairsHold)
{
    // Counted on the rows themselves: one list or slider per parameter, at most one label.
    for (int index = TSettingsData::First; index <= TSettingsData::Last; ++index) {
        SCOPED_TRACE(index);
        int controls = 0;
        int labels = 0;
        for (const TControlRow &row : ControlTable()) {
            if (row.param == index)
                ++(row.Class() == TControlClass::Label ? labels : controls);
        }
        EXPECT_EQ(controls, 1);
        EXPECT_LE(labels, 1);
    }
    for (int index = TSettingsData::First; index <= TSettingsData::Last; ++index) {
        SCOPED_TRACE(index);
        const TParamControls rows = ParamControls(index);
        ASSERT_NE(rows.control, nullptr);
        EXPECT_NE(rows.control->Class(), TControlClass::Label);
        EXPECT_TRUE(rows.control->change) << "a control that sets a parameter has a handler";
        // A held thumb is re-sent live only for a slider.
        if (rows.control->dragFlag) {
            EXPECT_EQ(rows.control->Class(), TControlClass::TrackBar);
        }
    }
    // Written out for a few parameters: their slider or list, label and drag flag.
    using F = TMerrowMainForm;
    const struct
    {
        int index;
        const char *control;
        const char *label; // null: none
        bool F::*flag;     // null: none
    } anchors[] = {
        {Param::RaBtype, "cmb_RaBtype", "lbPeiB", nullptr},
        {Param::GainA, "tbGainA", "lbGainA", nullptr},
        {Param::DetLevelB, "tbDetLevelB", nullptr, &F::fchangingDetLevelB},
        {Param::PTTOffDelayA, "tbPTToffDelayA", "lbPTToffDelayA", &F::fchangingPTToffDelayA},
        {Param::Baud_A, "cmb_Baud_A", nullptr, nullptr},
    };
    for (const auto &anchor : anchors) {
        SCOPED_TRACE(anchor.control);
        const TParamControls rows = ParamControls(anchor.index);
        ASSERT_NE(rows.control, nullptr);
        EXPECT_STREQ(rows.control->name, anchor.control);
        EXPECT_STREQ(rows.label ? rows.label->name : nullptr, anchor.label);
        EXPECT_EQ(rows.control->dragFlag, anchor.flag);
    }
}

// The window as built, before it is shown and painted.
class ControlTableBuilt : public ::testing::Test
{
protected:
    void SetUp() override { form = std::make_unique<TMerrowMainForm>(seam = new TRecordingSeam); }

    TRecordingSeam *seam = nullptr; // owned by the form
    std::unique_ptr<TMerrowMainForm> form;
};

TEST_F(ControlTableBuilt, EveryRowIsAControlOfTheClientAreaAsDescribed)
{
    const TMerrowMainForm &f = *form;
    for (const TControlRow &row : ControlTable()) {
        SCOPED_TRACE(row.name);
        QWidget *w = ControlOf(f, row);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(row.name));
        EXPECT_TRUE(w->inherits(ClassName(row.Class()))) << w->metaObject()->className();
        EXPECT_EQ(w->parentWidget(), f.ClientArea);
        EXPECT_EQ(w->geometry(), row.designed);
        EXPECT_EQ(!w->isHidden(), row.shown);
        // The lists, sliders and buttons have a place in the keyboard order; the labels none.
        const bool takesFocus = row.Class() == TControlClass::Combo ||
                                row.Class() == TControlClass::TrackBar ||
                                row.Class() == TControlClass::Button;
        EXPECT_EQ(w->focusPolicy() != Qt::NoFocus, takesFocus);
        if (takesFocus) {
            EXPECT_GE(row.tab, 0);
        }
        if (row.Class() == TControlClass::Label) {
            EXPECT_EQ(row.tab, -1);
        }
        if (row.accessibleName) {
            EXPECT_EQ(w->accessibleName(), QString::fromLatin1(row.accessibleName));
        }
        EXPECT_EQ(FindControlRow(w->objectName()), &row);
    }
}

TEST_F(ControlTableBuilt, EveryControlOfTheClientAreaIsARow)
{
    const QList<QWidget *> children =
        form->ClientArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        SCOPED_TRACE(child->objectName().toStdString());
        const TControlRow *row = FindControlRow(child->objectName());
        ASSERT_NE(row, nullptr) << "a control the table does not describe";
        EXPECT_EQ(ControlOf(*form, *row), child);
    }
    EXPECT_EQ(children.size(), qsizetype(ControlTable().size()));
    std::set<QString> names;
    for (const TControlRow &row : ControlTable())
        EXPECT_TRUE(names.insert(QString::fromLatin1(row.name)).second) << row.name;
}

TEST_F(ControlTableBuilt, KeyboardOrderFollowsTheRowsTabPlaces)
{
    std::vector<const TControlRow *> rows;
    for (const TControlRow &row : ControlTable()) {
        if (row.tab >= 0)
            rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(),
              [](const TControlRow *a, const TControlRow *b) { return a->tab < b->tab; });
    // The places run 0, 1, 2 ... without a gap or a place taken twice.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->tab, int(i)) << rows[i]->name;
    // Following the focus chain from the first meets the controls in that order (an editable
    // list's own line edit comes between).
    std::vector<const TControlRow *> met;
    QWidget *first = ControlOf(*form, *rows.front());
    QWidget *w = first;
    do {
        const auto it = std::find_if(rows.begin(), rows.end(), [this, w](const TControlRow *row) {
            return ControlOf(*form, *row) == w;
        });
        if (it != rows.end() && std::find(met.begin(), met.end(), *it) == met.end())
            met.push_back(*it);
        w = w->nextInFocusChain();
    } while (w && w != first && met.size() < rows.size());
    ASSERT_EQ(met.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_STREQ(met[i]->name, rows[i]->name) << "place " << i;
}

// A few controls' designed rectangles, written out: a table that moved one of them fails here
// and not only in the window it builds.
TEST_F(ControlTableBuilt, AnchorRowsLieAtTheirDesignedRectangles)
{
    const struct
    {
        const char *name;
        QRect rect;
    } anchors[] = {
        {"Label1", {76, 11, 214, 13}},       {"lbIntfConnection", {386, 46, 156, 13}},
        {"cmb_Baud_B", {612, 115, 105, 21}}, {"tbGainB", {305, 243, 212, 20}},
        {"tbDetLevelA", {540, 379, 20, 80}}, {"lbPTToffDelayB", {540, 577, 79, 26}},
        {"pbLoading", {20, 613, 405, 17}},   {"btSaveChanges", {645, 619, 190, 25}},
    };
    for (const auto &anchor : anchors) {
        SCOPED_TRACE(anchor.name);
        const TControlRow *row = FindControlRow(QString::fromLatin1(anchor.name));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->designed, anchor.rect);
        EXPECT_EQ(
            form->ClientArea->findChild<QWidget *>(QString::fromLatin1(anchor.name))->geometry(),
            anchor.rect);
    }
}

// The shown window with both radios of the level-sense type, or both of a PEI type.
class ControlTableLaidOut : public ControlsTest
{};

TEST_F(ControlTableLaidOut, TheDiagramPlacesEveryRowItNamesAtEachScale)
{
    for (const double s : {1.0, 1.5}) {
        for (const int type : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "s " << s << ", type " << type);
            form->SetScreenScale(s);
            ShowTypes(type, type);
            // Where the diagram lays out the designed rectangles; a label that takes the size
            // of its text is placed by the size it took.
            TControlRects from;
            for (const TControlRow &row : ControlTable()) {
                if (!row.diagram)
                    continue;
                from[*row.diagram] = row.designed;
                if (row.Class() == TControlClass::Label && row.autoSize)
                    from[*row.diagram].setSize(ControlOf(*form, row)->size());
            }
            const TDiagramLayout expected = LayoutDiagram(s, from, type, type);
            EXPECT_EQ(form->ClientArea->size(), expected.client);
            for (const TControlRow &row : ControlTable()) {
                SCOPED_TRACE(row.name);
                const QWidget *w = ControlOf(*form, row);
                if (!row.diagram) {
                    // The controls the diagram does not place stay where they were designed
                    // (the loading bar keeps its distance from the bottom edge instead, and a
                    // label that takes the size of its text follows its text).
                    if (row.anchoredToBottom)
                        continue;
                    if (!(row.Class() == TControlClass::Label && row.autoSize)) {
                        EXPECT_EQ(w->geometry(), row.designed);
                    }
                    continue;
                }
                const TVisibility visibility = expected.VisibilityOf(*row.diagram);
                if (visibility != TVisibility::Hidden) {
                    EXPECT_EQ(w->geometry(), expected.rects[*row.diagram]);
                    if (visibility == TVisibility::Shown) {
                        EXPECT_FALSE(w->isHidden());
                    }
                } else {
                    EXPECT_TRUE(w->isHidden());
                }
            }
        }
    }
}

// A few places of the laid-out window at 96 dpi, written out.
TEST_F(ControlTableLaidOut, AnchorRowsLieAtTheirPlacesOnTheDiagram)
{
    form->SetScreenScale(1.0);
    ShowTypes(0, 0);
    const struct
    {
        const char *name;
        QRect rect;
    } anchors[] = {
        {"cmb_RaBtype", {680, 59, 260, 21}},     {"tbGainA", {350, 167, 260, 20}},
        {"tbGainB", {350, 627, 260, 20}},        {"tbPTToffDelayA", {515, 295, 83, 20}},
        {"tbDetLevelB", {470, 431, 20, 126}},    {"lbPTTonDelayB", {356, 394, 79, 26}},
        {"tbLevelDetGainB", {530, 515, 60, 20}}, {"btClose", {856, 668, 84, 25}},
    };
    for (const auto &anchor : anchors) {
        SCOPED_TRACE(anchor.name);
        EXPECT_EQ(
            form->ClientArea->findChild<QWidget *>(QString::fromLatin1(anchor.name))->geometry(),
            anchor.rect);
    }
}

// Every row's handlers are bound: a gesture on a control that sets a parameter sends that
// parameter with the value the window now holds; the buttons send their commands.
TEST_F(ControlsWireTest, AGestureOnEachRowsControlSendsItsOwnParameter)
{
    for (const int type : {0, 2}) {
        for (const TControlRow &row : ControlTable()) {
            if (row.param == 0 || row.Class() == TControlClass::Label)
                continue;
            // A radio type picked in the round before is put back (a setter sends nothing).
            ShowTypes(type, type);
            QWidget *w = ControlOf(*form, row);
            if (w->isHidden())
                continue; // its radio type does not show it; the other round has it
            SCOPED_TRACE(row.name);
            if (auto *bar = qobject_cast<TTrackBar *>(w)) {
                bar->SetPosition(bar->minimum() + 3);
                bar->setFocus();
                QTest::keyClick(bar, bar->orientation() == Qt::Horizontal ? Qt::Key_Right
                                                                          : Qt::Key_Down);
            } else {
                auto *combo = qobject_cast<TComboBox *>(w);
                ASSERT_NE(combo, nullptr);
                // From the round's radio type to the next; the other lists from their first
                // item to the second.
                PickNext(combo,
                         row.param == Param::RaAtype || row.param == Param::RaBtype ? type : 0);
            }
            EXPECT_EQ(Sent(), Line(row.param, form->SettingsData[row.param].value));
        }
    }
    EXPECT_EQ(seam->beeps, 0);
}

TEST_F(ControlsWireTest, HoldingEachDraggedSliderSetsItsOwnFlag)
{
    ShowTypes(0, 0);
    for (const TControlRow &row : ControlTable()) {
        if (!row.dragFlag)
            continue;
        SCOPED_TRACE(row.name);
        TTrackBar *bar = ControlAs<TTrackBar>(*form, row);
        bar->SetPosition(bar->minimum() + 20);
        QPoint at = Thumb(bar);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
        DragToNextPosition(bar, at);
        EXPECT_TRUE(form.get()->*row.dragFlag);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_FALSE(form.get()->*row.dragFlag);
        Sent();
    }
}

TEST_F(ControlsWireTest, TheButtonsAndThePortListCallTheirHandlers)
{
    QTest::mouseClick(form->btSaveChanges, Qt::LeftButton);
    EXPECT_EQ(Sent(), QByteArray("6,2,1\r"));
    QTest::mouseClick(form->btRevert, Qt::LeftButton);
    EXPECT_EQ(Sent(), QByteArray("5,2,1\r"));
    // Opening the port list closes the port while the user chooses.
    EXPECT_TRUE(static_cast<bool>(form->ComComboBox1->OnChange));
    form->ComComboBox1->showPopup();
    EXPECT_FALSE(form->ComPort1->Active());
    form->ComComboBox1->hidePopup();
}

TEST_F(ControlTableLaidOut, CloseClosesTheWindow)
{
    QTest::mouseClick(form->btClose, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->isVisible(); }));
}

} // namespace
