#pragma once

class QAbstractItemView;
class QWidget;

// The Enter key of editable windows. In a grid it moves to the next visible
// column, from the last column to the first column of the next row; in any
// other control it moves the focus on to the next control. Returns whether
// the key was used (other keys are not).
bool EnterToNext(QWidget* window, QAbstractItemView* grid, int key);
