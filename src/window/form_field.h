#pragma once

#include "core/models/platform.h"

#include <QList>

#include <optional>

namespace vellomar {

// The focusable fields of the upload form, in the order the form shows them.
enum class FormField { title, caption, coverPhoto, description, tags, location, playlistId };

// The fields the selected platforms show, in keyboard focus order.
QList<FormField> formFocusOrder(const QList<Platform>& selected);
// The field after `field` in that order; none after the last one or for a field not shown.
std::optional<FormField> nextFormField(const QList<Platform>& selected, FormField field);

}  // namespace vellomar
