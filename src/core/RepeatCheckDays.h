#pragma once

// Days the repeat question of a new waybill looks back when the system
// settings name none (a new installation): a month of a shop's customers.
// "0" set on purpose searches the whole history.
constexpr int DefaultRepeatCheckDays = 30;
