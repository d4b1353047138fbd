// SPDX-License-Identifier: MIT
// The window by keyboard and wheel: the menus' mnemonics and shortcuts, a visible focus on
// every control that takes it, and a wheel that changes only the control that has the focus.
#include "support/RecordingSeam.h"
#include "support/WindowTimers.h"
#include "ui/ComboBox.h"
#include "ui/ControlTable.h"
#include "ui/TandorAboutForm.h"
#include "ui/TandorMain.h"
#include "ui/TrackBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <memory>
#include <set>
#include <string>

namespace {

class Keyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TMerrowMainForm>(seam = new TRecordingSeam);
        StopWindowTimers(*form);
        about = new TAboutBox(form.get());
        form->SetAboutBox(about);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Both radios of the level-sense type: every slider is shown.
        form->SetRaAtype(0, 1);
        form->SetRaBtype(0, 2);
        form->RepaintNow();
        QCoreApplication::processEvents();
        seam->Clear();
    }

    void Focus(QWidget *w)
    {
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->hasFocus(); })) << Name(w);
    }

    static std::string Name(const QWidget *w) { return w->objectName().toStdString(); }

    // One step of the mouse's wheel over the middle of w, as the window system delivers it
    // (Qt passes such a step on to the parents of a widget that leaves it); true when w took
    // it.
    static bool Wheel(QWidget *w, int angle)
    {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::sendEvent(w, &event);
        return event.isAccepted();
    }

    TRecordingSeam *seam = nullptr;
    TAboutBox *about = nullptr;
    std::unique_ptr<TMerrowMainForm> form;
};

TEST_F(Keyboard, MenuItemsHaveTheStandardShortcuts)
{
    TMerrowMainForm &f = *form;
    EXPECT_EQ(f.mnLoad->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(f.mnSave->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(f.mnExit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(f.mnAbout->shortcut(), QKeySequence(QStringLiteral("F1")));
}

TEST_F(Keyboard, ShortcutsReachLoadSaveAboutAndExit)
{
    TMerrowMainForm &f = *form;
    Focus(f.tbGainA);
    QTest::keyClick(f.tbGainA, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(seam->openDialogs.size(), 1u);
    QTest::keyClick(f.tbGainA, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(seam->saveDialogs.size(), 1u);
    QTest::keyClick(f.tbGainA, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return about->isVisible(); }, 1000));
    about->hide();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.isVisible(); }));
}

TEST_F(Keyboard, AltLetterAndF10OpenTheMenus)
{
    TMerrowMainForm &f = *form;
    const auto openAndClose = [&f](QMenu *menu, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(&f, key, modifiers);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }))
            << menu->objectName().toStdString() << " " << int(key);
        menu->close();
        f.menuBar()->setActiveAction(nullptr);
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    };
    openAndClose(f.mnFile, Qt::Key_F, Qt::AltModifier);
    openAndClose(f.mnHelp, Qt::Key_H, Qt::AltModifier);
    openAndClose(f.mnFile, Qt::Key_F10, Qt::NoModifier);
}

TEST_F(Keyboard, EveryFocusedControlLooksFocused)
{
    TMerrowMainForm &f = *form;
    // The user moves by keyboard (Tab): the style then marks the focused list or button too.
    QTest::keyClick(f.btClose, Qt::Key_Tab);
    ASSERT_TRUE(f.testAttribute(Qt::WA_KeyboardFocusChange));
    // Every list, slider and button of the control table: those of the level-sense type with
    // both radios of that type, the PEI selectors with both of a PEI type.
    std::set<std::string> checked;
    for (const int type : {0, 2}) {
        f.SetRaAtype(type, 1);
        f.SetRaBtype(type, 2);
        f.RepaintNow();
        for (const TControlRow &row : ControlTable()) {
            if (row.Class() != TControlClass::Combo && row.Class() != TControlClass::TrackBar &&
                row.Class() != TControlClass::Button)
                continue;
            QWidget *w = ControlOf(f, row);
            if (!w->isVisible())
                continue;
            SCOPED_TRACE(Name(w));
            // The focus somewhere else first: the window's menu bar takes none, a label neither.
            Focus(w == f.btClose ? f.btRevert : f.btClose);
            const QImage unfocused = w->grab().toImage();
            Focus(w);
            const QImage focused = w->grab().toImage();
            EXPECT_NE(focused, unfocused);
            checked.insert(row.name);
        }
    }
    for (const TControlRow &row : ControlTable()) {
        if (row.tab >= 0 && row.Class() != TControlClass::Progress) {
            EXPECT_TRUE(checked.count(row.name)) << row.name << " was never shown";
        }
    }
}

TEST_F(Keyboard, WheelChangesOnlyTheControlThatHasTheFocus)
{
    TMerrowMainForm &f = *form;
    f.SetRaAtype(-1, 1);
    f.cmb_RaAtype->SetItemIndex(-1);
    f.SetGainA(10, f.FindSettingIndex(QStringLiteral("GainA")));
    const int32_t typeBefore = f.SettingsData[f.FindSettingIndex(QStringLiteral("RaAtype"))].value;
    Focus(f.btClose);

    // A radio-type list that was never clicked, and a slider: the wheel passes over both.
    EXPECT_FALSE(Wheel(f.cmb_RaAtype, -120));
    EXPECT_FALSE(Wheel(f.tbGainA, 120));
    EXPECT_EQ(f.cmb_RaAtype->ItemIndex(), -1);
    EXPECT_EQ(f.SettingsData[f.FindSettingIndex(QStringLiteral("RaAtype"))].value, typeBefore);
    EXPECT_EQ(f.tbGainA->Position(), 10);
    EXPECT_FALSE(f.cmb_RaAtype->hasFocus());
    EXPECT_EQ(seam->beeps, 0); // nothing was sent (the port is closed: a send beeps)

    // With the focus, the wheel works as before.
    Focus(f.cmb_RaAtype);
    Wheel(f.cmb_RaAtype, -120);
    EXPECT_EQ(f.cmb_RaAtype->ItemIndex(), 0);
    Focus(f.tbGainA);
    Wheel(f.tbGainA, 120);
    EXPECT_GT(f.tbGainA->Position(), 10);
}

} // namespace
