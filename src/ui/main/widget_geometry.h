// Conversions between the layout arithmetic's boxes and widget rectangles.
#pragma once

#include <QRect>
#include <QtGlobal>

#include "ui/main/layout.h"

namespace kresmar {

inline QRect ToRect(const Box& box) {
  return QRect(qRound(box.left), qRound(box.top), qRound(box.width), qRound(box.height));
}

inline Box ToBox(const QRect& rect) {
  return Box{static_cast<float>(rect.left()), static_cast<float>(rect.top()),
             static_cast<float>(rect.width()), static_cast<float>(rect.height())};
}

}  // namespace kresmar
