// SPDX-License-Identifier: MIT
#include "ui/Accessibility.h"

#include "ui/ClientArea.h"
#include "ui/ComboBox.h"
#include "ui/TrackBar.h"

#include <QAccessibleWidget>

#include <algorithm>
#include <cmath>

namespace {

// Text as one line: line breaks and other control characters become blanks.
QString OneLine(const QString &text)
{
    // A carriage return and line feed pair becomes one blank, not two, before each remaining
    // control character (below 0x20, or DEL) becomes a blank; "PTT On filter\rdelay= 250ms" reads
    // "PTT On filter delay= 250ms".
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return line;
}

// Reports a TTrackBar through Qt's value interface in the bar's own values (ValueAt of a
// position), not in its raw slider positions.
class TTrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TTrackBarAccessible(TTrackBar *bar) : QAccessibleWidget(bar, QAccessible::Slider) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Without this branch a screen reader would find no value interface and could neither read
        // nor set the value.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Bar()->ValueText(Bar()->Position());
        return OneLine(QAccessibleWidget::text(t));
    }

    QVariant currentValue() const override { return Bar()->ValueAt(Bar()->Position()); }
    // The ends are ordered with min and max because ValueAt may fall as the position rises: values
    // 10 at the lowest position and 0 at the highest report a range of 0 to 10.
    QVariant minimumValue() const override { return std::min(AtMinimum(), AtMaximum()); }
    QVariant maximumValue() const override { return std::max(AtMinimum(), AtMaximum()); }
    QVariant minimumStepSize() const override
    {
        const TTrackBar *bar = Bar();
        // The absolute value difference between the two lowest positions; values 0 and 0.5 there
        // give a step of 0.5.
        return std::abs(bar->ValueAt(bar->minimum() + 1) - bar->ValueAt(bar->minimum()));
    }

    // The position whose value is nearest the one asked for.
    void setCurrentValue(const QVariant &value) override
    {
        TTrackBar *bar = Bar();
        const double wanted = value.toDouble();
        // Starts from the current position and replaces it only on a strictly smaller distance, so
        // a tie keeps the current position, and among other equal positions the lowest wins. With
        // values 0, 5, 10 and 6 asked for, position 1 is chosen (distance 1).
        int best = bar->Position();
        double bestDistance = std::abs(bar->ValueAt(best) - wanted);
        for (int p = bar->minimum(); p <= bar->maximum(); ++p) {
            const double distance = std::abs(bar->ValueAt(p) - wanted);
            if (distance < bestDistance) {
                best = p;
                bestDistance = distance;
            }
        }
        bar->StepTo(best);
    }

private:
    // The cast holds because Factory makes this interface only for objects of class TTrackBar.
    TTrackBar *Bar() const { return static_cast<TTrackBar *>(widget()); }
    double AtMinimum() const { return Bar()->ValueAt(Bar()->minimum()); }
    double AtMaximum() const { return Bar()->ValueAt(Bar()->maximum()); }
};

// Qt's own list interface names a list by its current item on Linux; this one by what the
// list chooses, its value being the choice.
class TComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit TComboBoxAccessible(TComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return OneLine(Combo()->currentText());
        return OneLine(QAccessibleWidget::text(t));
    }

    QStringList actionNames() const override
    {
        // The show-menu action lets a screen reader open the list; doAction sends it to
        // TComboBox::showPopup, which calls OnDropDown first.
        return QAccessibleWidget::actionNames() << showMenuAction();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == showMenuAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    TComboBox *Combo() const { return static_cast<TComboBox *>(widget()); }
};

class TLabelAccessible : public QAccessibleWidget
{
public:
    explicit TLabelAccessible(TLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        // The label's own text stands in only when no accessible name was set; either way it is
        // reported as one line.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return OneLine(static_cast<TLabel *>(widget())->text());
        return OneLine(QAccessibleWidget::text(t));
    }
};

class TClientAreaAccessible : public QAccessibleWidget
{
public:
    explicit TClientAreaAccessible(TClientArea *area) : QAccessibleWidget(area, QAccessible::Client)
    {}

    QString text(QAccessible::Text t) const override
    {
        // The description is made on each request and not passed through OneLine, so its line
        // breaks reach the reader.
        if (t == QAccessible::Description)
            return static_cast<TClientArea *>(widget())->LiveStateText();
        return OneLine(QAccessibleWidget::text(t));
    }
};

QAccessibleInterface *Factory(const QString &className, QObject *object)
{
    // Returning null for anything else lets Qt fall back to its own interfaces.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("TTrackBar"))
        return new TTrackBarAccessible(static_cast<TTrackBar *>(object));
    if (className == QLatin1String("TComboBox"))
        return new TComboBoxAccessible(static_cast<TComboBox *>(object));
    if (className == QLatin1String("TLabel"))
        return new TLabelAccessible(static_cast<TLabel *>(object));
    if (className == QLatin1String("TClientArea"))
        return new TClientAreaAccessible(static_cast<TClientArea *>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    // A function-local static is initialised once, so the factory is installed by the first call
    // only; installed is cast to void only to keep it from counting as unused.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}
