#pragma once

#include "window/form_rules.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace vellomar {

// The counters under a field, at its trailing edge, red from their threshold.
class CounterLine : public QWidget {
    Q_OBJECT
public:
    explicit CounterLine(QWidget* parent = nullptr);

    void setCounters(const QList<FormCounter>& counters);
    const QList<FormCounter>& counters() const { return counters_; }
    // The labels as shown, for the colour each one has.
    QList<QLabel*> labels() const { return labels_; }

private:
    QHBoxLayout* layout_;
    QList<QLabel*> labels_;
    QList<FormCounter> counters_;
};

}  // namespace vellomar
