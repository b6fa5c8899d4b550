#pragma once

#include <QObject>
#include <QString>

namespace vellomar {

// The application-wide channel for named in-process notifications: any object
// posts a name, every listener hears it, and neither side knows the other.
// Main thread only.
class InProcessNotifications : public QObject {
    Q_OBJECT
public:
    static InProcessNotifications& shared();

    void post(const QString& name);

Q_SIGNALS:
    void posted(const QString& name);
};

}  // namespace vellomar
