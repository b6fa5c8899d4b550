#pragma once

class QPushButton;

namespace vellomar {

// Marks the button that destroys something (an account's connection, a store's
// records, the uploads a quit would cut off) as the desktop marks one: white on
// deep red. The account tabs' Disconnect and every confirmation's action share it.
void markDestructive(QPushButton& button);

}  // namespace vellomar
