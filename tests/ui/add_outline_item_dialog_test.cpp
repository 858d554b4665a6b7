#include "ui/dialogs/add_outline_item_dialog.h"

#include <gtest/gtest.h>

namespace quirewell {
namespace {} // namespace
} // namespace quirewell
