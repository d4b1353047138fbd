// SPDX-License-Identifier: MIT
// The window on a desktop that is not the one it was drawn on: a dark palette forced on the
// application from outside, and a screen reader asking Qt's accessibility interfaces.
#include "core/ValueMappings.h"
#include "support/RecordingSeam.h"
#include "support/WindowTimers.h"
#include "ui/ClientArea.h"
#include "ui/ComboBox.h"
#include "ui/DesignedPalette.h"
#include "ui/TandorAboutForm.h"
#include "ui/TandorMain.h"
#include "ui/TrackBar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// A dark desktop theme as a GTK or KDE dark scheme gives it: light text on dark faces.
QPalette DarkPalette()
{
    // QPalette built from one colour derives every role and group from it; the loop then overrides
    // the main roles in the Active and Inactive groups only, so the Disabled group keeps the
    // derived colours.
    QPalette dark(QColor(53, 53, 53));
    const QColor light(230, 230, 230);
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(g, QPalette::Window, QColor(45, 45, 45));
        dark.setColor(g, QPalette::WindowText, light);
        dark.setColor(g, QPalette::Base, QColor(30, 30, 30));
        dark.setColor(g, QPalette::Text, light);
        dark.setColor(g, QPalette::Button, QColor(53, 53, 53));
        dark.setColor(g, QPalette::ButtonText, light);
        dark.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
    }
    return dark;
}

// The application's palette for the life of a test, put back afterwards.
struct TAppPalette
{
    // The palette in force is copied before the new one is set, and the destructor sets it back,
    // so a failing assertion that leaves the test early still restores the application's palette.
    explicit TAppPalette(const QPalette &palette) : saved(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~TAppPalette() { QApplication::setPalette(saved); }
    QPalette saved;
};

// Builds the window as the picture tests and the accessibility tests need it: stopped timers so
// nothing changes between two grabs, a fixed position, and a settled paint before it is returned.
std::unique_ptr<TMerrowMainForm> ShownForm()
{
    // The recording seam is handed to the form at construction and no pointer to it is kept here.
    auto form = std::make_unique<TMerrowMainForm>(new TRecordingSeam);
    StopWindowTimers(*form);
    form->move(100, 100);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->SetRaAtype(0, 1); // level sense: every slider and label of A on the diagram
    form->SetRaBtype(2, 2); // PEI: the PEI lists and label of B
    // A status report, read field by field as the diagram's description shows it: level of A
    // (3000), level of B (300), A receiving (1), B receiving (0), A PTT (1), B PTT (0).
    form->ReceiveBytes("2,3000,300,1,0,1,0\r\n");
    // The repaint and the event pass after it let every label and slider take the report's values
    // before anyone grabs the window.
    form->RepaintNow();
    QCoreApplication::processEvents();
    return form;
}

QImage AboutPicture(QWidget *owner)
{
    // The box is parented to the given window, so it is drawn with whatever palette that window's
    // application has.
    TAboutBox box(owner);
    box.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    // The version text is set by hand so that two grabs compare the same whatever version the
    // build reports.
    box.Version->setText(QStringLiteral("Version: 1.2.3.4")); // the same in both pictures
    return box.grab().toImage();
}

// Where two pictures differ first, for the failure message; empty when they are the same.
std::string FirstDifference(const QImage &a, const QImage &b)
{
    // Checking the size first keeps the pixel loop inside both images.
    if (a.size() != b.size())
        return "sizes differ";
    // Both pictures are brought to one format so that equal colours give equal pixel values
    // whatever format each grab came in.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // Rows are scanned top to bottom and each row left to right, so the message names the first
    // differing pixel in that order, with both colours as hex names.
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return "at " + std::to_string(col) + "," + std::to_string(row) + ": " +
                       QColor(x.pixel(col, row)).name().toStdString() + " against " +
                       QColor(y.pixel(col, row)).name().toStdString();
    // The empty string is what the tests compare against, so identical pictures pass with no
    // message.
    return {};
}

double Luminance(const QColor &c)
{
    // Relative luminance of an sRGB colour: each channel is linearised, then weighted by the eye's
    // sensitivity to red, green and blue.
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Contrast ratio between 1 and 21, lighter luminance on top: black on white gives (1 + 0.05) /
    // (0 + 0.05) = 21. The test below asks for 7.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(DesktopTheme, ADarkDesktopGetsTheDesignedWindowAndAboutBox)
{
    // The reference pictures are taken under the application's own palette before the dark one is
    // forced.
    const std::unique_ptr<TMerrowMainForm> designed = ShownForm();
    const QImage window = designed->grab().toImage();
    const QImage about = AboutPicture(designed.get());
    // Hidden so that only one shown window is on the screen while the second one is grabbed.
    designed->hide();

    // Set before the second window is built, so the window starts life on a dark desktop; it is
    // put back when the test ends.
    TAppPalette darkDesktop(DarkPalette());
    const std::unique_ptr<TMerrowMainForm> onDark = ShownForm();
    // Every pixel must match: the dark desktop palette must not reach any widget of the window or
    // the about box.
    EXPECT_EQ(FirstDifference(onDark->grab().toImage(), window), "") << "the window";
    EXPECT_EQ(FirstDifference(AboutPicture(onDark.get()), about), "") << "the about box";

    // The labels on the interface block: dark text on light yellow.
    for (const QLabel *label : {onDark->lbDetGainA, onDark->lbPTTonDelayA, onDark->lbPeiB}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // Dark text on the diagram's light yellow must keep a contrast of at least 7 even when the
        // desktop's window text is light.
        EXPECT_GE(
            Contrast(label->palette().color(QPalette::WindowText), DiagramColors::LightYellow),
            7.0);
    }
}

TEST(DesktopTheme, ATurnToDarkWhileTheWindowIsOpenChangesNothing)
{
    // Unlike the test above, the window already exists when the palette changes; the event pass
    // delivers the palette change, and the picture must still match the one grabbed before it.
    const std::unique_ptr<TMerrowMainForm> form = ShownForm();
    const QImage before = form->grab().toImage();
    TAppPalette darkDesktop(DarkPalette());
    QCoreApplication::processEvents();
    EXPECT_EQ(FirstDifference(form->grab().toImage(), before), "");
}

class Accessibility : public ::testing::Test
{
protected:
    void SetUp() override { form = ShownForm(); }

    // A missing interface is recorded as a failure with the object's name, so the report shows
    // which widget has none.
    static QAccessibleInterface *Face(QObject *object)
    {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(object);
        EXPECT_NE(face, nullptr) << object->objectName().toStdString();
        return face;
    }
    static QString Name(QObject *o) { return Face(o)->text(QAccessible::Name); }
    static QString Value(QObject *o) { return Face(o)->text(QAccessible::Value); }

    std::unique_ptr<TMerrowMainForm> form;
};

TEST_F(Accessibility, EveryControlSaysWhichRadioAndWhatItSets)
{
    TMerrowMainForm &f = *form;
    // Each control's accessible name must say which radio it belongs to and what it sets.
    const std::pair<QWidget *, const char *> names[] = {
        {f.ComComboBox1, "Serial port of the interface"},
        {f.cmb_RaAtype, "Radio A type"},
        {f.cmb_RaBtype, "Radio B type"},
        {f.cmb_Baud_A, "Radio A PEI baud rate"},
        {f.cmb_Baud_B, "Radio B PEI baud rate"},
        {f.cmb_ComType_A, "Radio A PEI com type"},
        {f.cmb_ComType_B, "Radio B PEI com type"},
        {f.tbGainA, "Radio A gain"},
        {f.tbGainB, "Radio B gain"},
        {f.tbLevelDetGainA, "Radio A RX detect pre-amp gain"},
        {f.tbLevelDetGainB, "Radio B RX detect pre-amp gain"},
        {f.tbDetLevelA, "Radio A PTT trigger level"},
        {f.tbDetLevelB, "Radio B PTT trigger level"},
        {f.tbPTTonDelayA, "Radio A PTT on filter delay"},
        {f.tbPTTonDelayB, "Radio B PTT on filter delay"},
        {f.tbPTToffDelayA, "Radio A PTT off hold delay"},
        {f.tbPTToffDelayB, "Radio B PTT off hold delay"},
        {f.pbLoading, "Loading the parameters of the interface"},
        {f.btSaveChanges, "Store changes in interface"},
        {f.btRevert, "Revert changes in interface"},
        {f.btClose, "Close"},
    };
    QStringList seen;
    // Besides matching its text, each name must differ from every one before it, so a screen
    // reader never reads two controls alike.
    for (const auto &[widget, name] : names) {
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_EQ(Name(widget), QString::fromLatin1(name));
        EXPECT_FALSE(seen.contains(Name(widget)));
        seen << Name(widget);
    }
    // A list's value is its choice, not its name.
    f.SetBaud_B(96, f.FindSettingIndex(QStringLiteral("Baud_B")));
    // The setting value 96 is shown as the list's choice "9600"; the name of the list stays as
    // checked above.
    EXPECT_EQ(Value(f.cmb_Baud_B), QStringLiteral("9600"));
    EXPECT_EQ(Face(f.cmb_RaBtype)->role(), QAccessible::ComboBox);
}

TEST_F(Accessibility, SlidersReportTheirValuesInTheUnitOfTheirLabel)
{
    TMerrowMainForm &f = *form;
    f.SetGainA(14, f.FindSettingIndex(QStringLiteral("GainA")));
    f.SetLevelDetGainA(128, f.FindSettingIndex(QStringLiteral("LevelDetGainA")));
    f.SetDetLevelA(256, f.FindSettingIndex(QStringLiteral("DetLevelA")));
    f.SetPTTOnDelayA(250, f.FindSettingIndex(QStringLiteral("PTTOnDelayA")));
    f.SetPTTOffDelayA(1500, f.FindSettingIndex(QStringLiteral("PTTOffDelayA")));
    struct Row
    {
        TTrackBar *bar;
        const char *text;
        double value, minimum, maximum;
    };
    // The extremes come from positions 1024 and 0 in that order, so the least level lies at the
    // slider's top position and the most at its bottom.
    const double detLevel = DetLevelFromPosition(f.tbDetLevelA->Position());
    const double detLevelLeast = DetLevelFromPosition(1024);
    const double detLevelMost = DetLevelFromPosition(0);
    // The gain follows -35 + 3 × position: the set value 14 reads 7 dB, and position 15 reads 10
    // dB, as the last checks below show.
    const Row rows[] = {
        {f.tbGainA, "7 dB", 7, -35, 25},
        {f.tbLevelDetGainA, "128", 128, 0, 255},
        {f.tbDetLevelA, "256", detLevel, detLevelLeast, detLevelMost},
        {f.tbPTTonDelayA, "250 ms", 250, 0, 1500},
        {f.tbPTToffDelayA, "1500 ms", 1500, 0, 1500},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bar->objectName().toStdString());
        QAccessibleInterface *face = Face(row.bar);
        EXPECT_EQ(face->role(), QAccessible::Slider);
        EXPECT_EQ(face->text(QAccessible::Value), QString::fromLatin1(row.text));
        QAccessibleValueInterface *value = face->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), row.value);
        EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), row.minimum);
        EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), row.maximum);
    }
    // A screen reader that sets a value moves the slider as the user would: it is sent.
    Face(f.tbGainA)->valueInterface()->setCurrentValue(10.0);
    EXPECT_EQ(f.tbGainA->Position(), 15);
    EXPECT_EQ(f.SettingsData[f.FindSettingIndex(QStringLiteral("GainA"))].value, 15);
    EXPECT_EQ(f.lbGainA->text(), QStringLiteral("Gain= 10dB"));
}

TEST_F(Accessibility, NoTextCarriesAControlCharacter)
{
    TMerrowMainForm &f = *form;
    f.SetPTTOnDelayA(250, f.FindSettingIndex(QStringLiteral("PTTOnDelayA")));
    // A label's accessible name is its visible text, value included.
    EXPECT_EQ(Name(f.lbPTTonDelayA), QStringLiteral("PTT On filter delay= 250ms"));
    TAboutBox about(&f);
    // Every child widget, the window itself and an about box that is never shown are all checked;
    // widgets with no accessibility interface are passed over.
    QList<QWidget *> widgets = f.findChildren<QWidget *>();
    widgets << &f << &about;
    for (QWidget *w : widgets) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
        if (!face)
            continue;
        for (const QAccessible::Text t :
             {QAccessible::Name, QAccessible::Value, QAccessible::Description}) {
            // Name, value and description are each scanned for C0 control characters and DEL, so a
            // tab or a line break left in a label is caught.
            const QString text = face->text(t);
            for (const QChar c : text)
                EXPECT_FALSE(c.unicode() < 0x20 || c.unicode() == 0x7F)
                    << w->objectName().toStdString() << " text " << int(t) << ": "
                    << text.toStdString();
        }
    }
}

TEST_F(Accessibility, TheLiveStateIsTextThatFollowsTheReports)
{
    TMerrowMainForm &f = *form;
    // The diagram has no text of its own on screen; its description is built from the last status
    // report.
    QAccessibleInterface *area = Face(f.ClientArea);
    EXPECT_EQ(area->text(QAccessible::Name), QStringLiteral("Interface diagram"));
    EXPECT_EQ(area->text(QAccessible::Description),
              QStringLiteral("Radio A: receiving, PTT on, level 3000. "
                             "Radio B: not receiving, PTT off, level 300."));
    // Read back right after the report with no event pass in between, so the description must
    // follow each report at once.
    f.ReceiveBytes("2,0,4000,0,1,0,1\r\n");
    EXPECT_EQ(area->text(QAccessible::Description),
              QStringLiteral("Radio A: not receiving, PTT off, level 0. "
                             "Radio B: receiving, PTT on, level 4000."));
    // The connection state is the text of its labels.
    EXPECT_EQ(Name(f.lbIntfConnection), QStringLiteral("Not Connected to interface"));
    EXPECT_EQ(Name(f.lbComIsOpen), QStringLiteral("COM-port is closed"));
}

} // namespace

namespace {

// The window's place: where it opens after the last exit, on whatever screens there are.
class WindowPlace : public ::testing::Test
{
protected:
    // Writes the window's last place where the program reads its preferences, under the test's XDG
    // configuration folder, as strings in an INI file.
    static void StorePlace(int left, int top)
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir().mkpath(config);
        QSettings prefs(config + QStringLiteral("/MerrowConfig.conf"), QSettings::IniFormat);
        prefs.setValue(QStringLiteral("MainApp/Left"), QString::number(left));
        prefs.setValue(QStringLiteral("MainApp/Top"), QString::number(top));
    }
    static QPoint StoredPlace()
    {
        // Reads back what closing the window stored; a missing key reads as 0.
        QSettings prefs(qEnvironmentVariable("XDG_CONFIG_HOME") +
                            QStringLiteral("/MerrowConfig.conf"),
                        QSettings::IniFormat);
        return QPoint(prefs.value(QStringLiteral("MainApp/Left")).toInt(),
                      prefs.value(QStringLiteral("MainApp/Top")).toInt());
    }
    // Opens the window from the preferences as the program does, and lets the first paints
    // give it its size.
    std::unique_ptr<TMerrowMainForm> Open()
    {
        // The timers are stopped so that no tick changes the window while its place is measured.
        auto form = std::make_unique<TMerrowMainForm>(new TRecordingSeam);
        StopWindowTimers(*form);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
        form->RepaintNow();
        QCoreApplication::processEvents();
        return form;
    }
    // The screen's area without panels and taskbars, which is where the window must lie.
    static QRect Available(const QWidget &w) { return w.screen()->availableGeometry(); }
};

TEST_F(WindowPlace, OpensWhereItClosedToThePixelEveryTime)
{
    // A place where the whole window fits on this screen, in odd pixels.
    QRect frame;
    {
        // This first opening only measures the frame; the window is destroyed at the end of the
        // block.
        StorePlace(0, 0);
        frame = Open()->frameGeometry();
    }
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A third of the spare room on each axis, made odd by setting the lowest bit: with 920 pixels
    // to spare, 920 / 3 = 306, and 306 | 1 = 307.
    const QPoint place = area.topLeft() + QPoint((area.width() - frame.width()) / 3 | 1,
                                                 (area.height() - frame.height()) / 3 | 1);
    ASSERT_TRUE(area.contains(QRect(place, frame.size())));
    StorePlace(place.x(), place.y());
    // Four rounds of open and close: each close must store the place it opened at, so the frame
    // never drifts a pixel from one run to the next.
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        const std::unique_ptr<TMerrowMainForm> form = Open();
        EXPECT_EQ(form->frameGeometry().topLeft(), place);
        form->close();
        EXPECT_EQ(StoredPlace(), place);
    }
    // Moved by the user: it opens there next time.
    const QPoint moved = place + QPoint(-1, 3);
    {
        const std::unique_ptr<TMerrowMainForm> form = Open();
        form->move(moved);
        // The move is applied by the window system, so the test waits until the frame is really
        // there before closing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry().topLeft() == moved; }));
        form->close();
    }
    EXPECT_EQ(StoredPlace(), moved);
    const std::unique_ptr<TMerrowMainForm> form = Open();
    EXPECT_EQ(form->frameGeometry().topLeft(), moved);
    // Where the window fits it has its designed size: the client area is the window's own.
    EXPECT_EQ(form->ClientScroll(), nullptr);
    EXPECT_EQ(form->centralWidget(), form->ClientArea);
}

TEST_F(WindowPlace, APlaceOffEveryScreenComesOntoTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Each stored place would put the window wholly or partly off the screen: right of it, above
    // it, far left and below it, and with its bottom edge past the screen's.
    const QPoint offPlaces[] = {
        {screen.right() + 580, 100}, // a monitor that was unplugged, to the right
        {200, -40},                  // the title bar above the screen
        {-3000, screen.bottom() + 10},
        {200, screen.bottom() - 100}, // the bottom buttons below the screen's edge
    };
    for (const QPoint &stored : offPlaces) {
        SCOPED_TRACE(stored.x());
        StorePlace(stored.x(), stored.y());
        const std::unique_ptr<TMerrowMainForm> form = Open();
        // Opening must bring the whole frame inside the available area, not only its top-left
        // corner.
        EXPECT_TRUE(Available(*form).contains(form->frameGeometry()))
            << form->frameGeometry().x() << "," << form->frameGeometry().y();
        form->close();
    }
}

// On a screen whose area is smaller than the window (a 1024 × 600 netbook, 1920 × 1080 at
// 150 %, run with such screens): the window lies whole in the area, cut to it where it is
// larger, and the client area scrolls to every control.
TEST_F(WindowPlace, ASmallScreenGetsTheWholeWindowWithEveryControlInReach)
{
    StorePlace(200, 100);
    const std::unique_ptr<TMerrowMainForm> form = Open();
    const QRect area = Available(*form);
    EXPECT_TRUE(area.contains(form->frameGeometry()))
        << form->frameGeometry().width() << "x" << form->frameGeometry().height();
    // Only the window is cut to the screen; the diagram keeps its designed 960 × 699.
    EXPECT_EQ(form->ClientArea->size(), QSize(960, 699)); // the diagram keeps its size
    for (QWidget *control :
         {static_cast<QWidget *>(form->btClose), static_cast<QWidget *>(form->ComComboBox1)}) {
        // The scroll area, where there is one, is asked to bring the control into view; each
        // control must then lie inside the window's own rectangle.
        if (form->ClientScroll())
            form->ClientScroll()->ensureWidgetVisible(control);
        QCoreApplication::processEvents();
        const QRect at(control->mapTo(form.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(form->rect().contains(at)) << control->objectName().toStdString();
    }
    // The wheel checks below need a scroll range, so they run only on a screen smaller than the
    // window.
    if (!form->ClientScroll() || form->ClientScroll()->verticalScrollBar()->maximum() == 0)
        return; // the screen holds the whole window
    // The wheel over the diagram scrolls it, and changes no setting on its way.
    QScrollBar *bar = form->ClientScroll()->verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    const QPointF at(5, 5);
    // One notch of the wheel downwards (-120), aimed at the gain slider; marked spontaneous so it
    // is handled as coming from the user.
    QWheelEvent wheel(at, form->tbGainA->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(form->tbGainA, &wheel);
    // The slider must let the wheel pass to the scroll area: its position stays where it was and
    // the scroll bar moves down.
    EXPECT_EQ(form->tbGainA->Position(), 0);
    EXPECT_GT(bar->value(), 0) << "scroll range " << bar->maximum() << ", the event was "
                               << (wheel.isAccepted() ? "taken" : "left") << ", viewport "
                               << form->ClientScroll()->viewport()->height() << " of area "
                               << area.height() << ", frame " << form->frameGeometry().height();
}

} // namespace
