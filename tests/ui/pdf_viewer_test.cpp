#include "ui/viewer/pdf_viewer.h"

#include <gtest/gtest.h>

namespace quirewell {
namespace {} // namespace
} // namespace quirewell
