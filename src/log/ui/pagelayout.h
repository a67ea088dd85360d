// SPDX-License-Identifier: MIT
#pragma once
// The page layout of the page printing service: the margins of a page, the
// common page header and footer, and the test page. Margins, fonts and the
// company details of the header come from the current section of the
// settings store.
#include <QString>
#include <cstdint>

#include "log/ui/pagedrawing.h"

namespace utskrift {

// The edges of a page of `width` x `height` device pixels at the page's
// scale, inside the margins of the settings; the origin goes to the top
// left margin.
void LayOutPage(PageDrawing& page, int32_t width, int32_t height);

// A frame along the edges, a grid, the title in a green box at the right of
// the header and the company details at its left.
void DrawPageHeader(PageDrawing& page, const QString& title);
// A small text in the bottom left corner, in the footer font of the settings.
void DrawFooter(PageDrawing& page, const QString& text);
// One page with every primitive on it.
void TestPage(PageDrawing& page);

}  // namespace utskrift
