#pragma once
// Yes/no values typed, imported or computed as text: the usual words for yes and no in Chinese
// and English, and the numbers the system writes for them ("1", "-1", "0").
#include <QString>

#include <optional>

// true for a yes ("1", "-1", "true", "t", "yes", "y", "on", "是", "真", "对"), false for a no
// ("0", "false", "f", "no", "n", "off", "否", "假", "错"), in any letter case and with blanks
// around; none for any other text, the empty one included.
std::optional<bool> ReadYesNo(const QString &text);
