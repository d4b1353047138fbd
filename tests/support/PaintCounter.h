// SPDX-License-Identifier: MIT
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paint events of the widgets it is installed on as an event filter.
class TPaintCounter : public QObject
{
public:
    TPaintCounter() = default;
    // Counts widget's paints from now on.
    explicit TPaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};
