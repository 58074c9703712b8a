#pragma once

// A named colour of the surfaces, chosen by a view model and turned into the desktop's light
// or dark shade only when drawn (UiStyle::color). `secondary` and `primary` are the
// hierarchical text colours; `white` is used on selected rows and prominent buttons.
enum class UiTint { green, orange, red, gray, blue, secondary, primary, white };
