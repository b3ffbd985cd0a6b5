#pragma once

namespace posfront {

// The kinds of box posdata::PosMessageBox shows, and its answer to a yes/no question.
enum MessageKind { Information = 0, Warning = 1, Error = 2, Question = 3 };
constexpr int Yes = 6;

} // namespace posfront
