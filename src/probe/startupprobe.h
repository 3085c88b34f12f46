#pragma once

// For measuring start-up (bench/startup.sh): with QUOBBLE_STARTUP_PROBE set, the program
// ends as soon as its first window has been painted, after printing the platform it runs
// on and its peak resident memory. Without the variable nothing happens.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

class StartupProbe : public QObject {
public:
    static void Arm(QWidget* window) {
        if (qEnvironmentVariableIsSet("QUOBBLE_STARTUP_PROBE"))
            window->installEventFilter(new StartupProbe(window));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, [] {
                std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
                QFile status(QStringLiteral("/proc/self/status"));
                if (status.open(QIODevice::ReadOnly))
                    for (const QByteArray& line : status.readAll().split('\n'))
                        if (line.startsWith("VmHWM:"))
                            std::printf("%s\n", line.simplified().constData());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    using QObject::QObject;
    bool painted_ = false;
};
