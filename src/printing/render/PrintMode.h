#pragma once

// What a print run does with its template; the numbers are the ones stored
// settings and callers have always used.
enum class PrintMode { Preview = 1, Print = 2, Design = 3 };
