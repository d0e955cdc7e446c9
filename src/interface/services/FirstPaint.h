#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs Call once on the window's thread, when the first paint of Window and its children has
// ended: work that the window does not need to show itself waits for it, so that the window
// shows sooner. Nothing runs if the window goes before it paints.
void AfterFirstPaint(QWidget& window, std::function<void()> call);
