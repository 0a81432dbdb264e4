#pragma once
// One QApplication for a whole test program that builds widgets; made on first use, never destroyed
// (Qt objects of earlier tests may still refer to it).
#include <QApplication>

inline void EnsureQtApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}
