#pragma once

// The main function of a test of the game's windows: as QTEST_MAIN, with the game's own
// application object, which shows each key to the keyboard's marks first.

#include "gameapplication.h"

#include <QTest>

#define QUOBBLE_TEST_MAIN(TestObject)                                                              \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(GameApplication))
