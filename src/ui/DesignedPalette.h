// SPDX-License-Identifier: MIT
// The colours the window and the about box were designed in: a light button face, black
// window text, white fields. The diagram's blocks have fixed light fills (light blue, money
// green, light yellow) and its labels lie on them, so the window keeps these colours whatever
// the desktop's palette: on a dark desktop it is a light window, never light text on a light
// block.
#pragma once

#include <QPalette>

class QWidget;

QPalette DesignedPalette();

// Gives widget and every widget in it the designed palette. A widget with a style sheet
// takes no palette from its parent, so each one is given its own; the window's own windows
// (the menus' popups) get it too.
void UseDesignedPalette(QWidget *widget);
