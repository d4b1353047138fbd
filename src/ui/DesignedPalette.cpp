// SPDX-License-Identifier: MIT
#include "ui/DesignedPalette.h"

#include <QWidget>

// Builds a new palette from the fixed table below on each call, with no colour taken from the
// desktop's theme.
QPalette DesignedPalette()
{
    struct TRoleColours
    {
        QPalette::ColorRole role;
        QRgb normal;   // active and inactive windows
        QRgb disabled; // disabled controls
    };
    // The light palette of Qt's Fusion style, which the window's controls were laid out and
    // looked at in.
    static const TRoleColours kColours[] = {
        {QPalette::WindowText, 0x000000, 0xbebebe},
        {QPalette::Button, 0xefefef, 0xefefef},
        {QPalette::Light, 0xffffff, 0xffffff},
        {QPalette::Midlight, 0xcacaca, 0xcacaca},
        {QPalette::Dark, 0x9f9f9f, 0xbebebe},
        {QPalette::Mid, 0xb8b8b8, 0xb8b8b8},
        {QPalette::Text, 0x000000, 0xbebebe},
        {QPalette::BrightText, 0xffffff, 0xffffff},
        {QPalette::ButtonText, 0x000000, 0xbebebe},
        {QPalette::Base, 0xffffff, 0xefefef},
        {QPalette::Window, 0xefefef, 0xefefef},
        {QPalette::Shadow, 0x767676, 0xb1b1b1},
        {QPalette::Highlight, 0x308cc6, 0x919191},
        {QPalette::HighlightedText, 0xffffff, 0xffffff},
        {QPalette::Link, 0x0000ff, 0x0000ff},
        {QPalette::LinkVisited, 0xff00ff, 0xff00ff},
        {QPalette::AlternateBase, 0xf7f7f7, 0xf7f7f7},
        {QPalette::ToolTipBase, 0xffffdc, 0xffffdc},
        {QPalette::ToolTipText, 0x000000, 0x000000},
    };
    QPalette palette;
    for (const TRoleColours &c : kColours) {
        // Active and Inactive get the same colour, so the window looks the same whether or not it
        // has the focus.
        palette.setColor(QPalette::Active, c.role, QColor(c.normal));
        palette.setColor(QPalette::Inactive, c.role, QColor(c.normal));
        palette.setColor(QPalette::Disabled, c.role, QColor(c.disabled));
    }
    // The placeholder colour is set apart from the table because it needs an alpha channel (0x80
    // of 255, half transparent), which QColor built from a QRgb drops.
    const QColor placeholder(0, 0, 0, 0x80);
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    return palette;
}

void UseDesignedPalette(QWidget *widget)
{
    const QPalette designed = DesignedPalette();
    widget->setPalette(designed);
    // findChildren searches the whole tree, but only the children that exist at this call are
    // reached; children that are neither kind inherit the palette from widget, so they are not set
    // one by one.
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        if (child->testAttribute(Qt::WA_StyleSheet) || child->isWindow())
            child->setPalette(designed);
    }
}
