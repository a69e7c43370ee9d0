#pragma once

class QTableView;

// The title click of list grids. Each click on the same sortable title
// moves its marker on: none -> ascending -> descending -> none, sorting the
// model accordingly (none restores the statement's own order). A click on
// another title starts again at ascending there. Columns the model cannot
// sort (memo, picture, calculated) and grids without a model are left alone.
void SortGridByTitle(QTableView* grid, int column);
