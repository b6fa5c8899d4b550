#pragma once

#include <QString>

namespace vellomar {

// The texts the General tab shows about the running program.
namespace about_texts {

// The application version, or an em dash when none is set.
QString versionText();
// The build id fixed when the build was configured, or an em dash.
QString buildText();
// What the application is made with.
QString backendText();

}  // namespace about_texts
}  // namespace vellomar
