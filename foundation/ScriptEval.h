#pragma once
// Evaluation of the JavaScript expressions that designers write (conditions, calculations,
// checks). Each call runs on a fresh engine with only the language's own objects.
#include "foundation/SafeLiteral.h"

#include <QString>

class QJSValue;
class RunStop;

// How long one evaluation may run before the watchdog interrupts it.
inline constexpr int kScriptTimeLimitMs = 3000;
// How much the process may grow while one evaluation runs before the watchdog interrupts it.
inline constexpr qint64 kScriptMemoryLimitBytes = qint64(256) * 1024 * 1024;

// How an evaluation ended.
enum class ScriptEnd {
    Done,       // it gave its value
    Failed,     // a syntax error or an exception of the script
    TimedOut,   // interrupted at kScriptTimeLimitMs
    OverMemory, // interrupted at kScriptMemoryLimitBytes
    Stopped,    // interrupted by the caller's stop (the request was cancelled)
};
// Why an evaluation that was interrupted has no value ("执行超过3秒", ...); empty for Done and Failed.
QString ScriptEndText(ScriptEnd end);

// Puts the user built-ins of expression in as bound values, evaluates it and returns the result as text
// (ScriptValueToText). A syntax error, an exception thrown by the script or a run past the time
// limit gives the empty text and *ok = false, and is reported as debug text when debug output is
// on; nothing is thrown.
QString EvalJavaScript(const QString &expression, bool *ok = nullptr);
// The same for a script whose references and built-ins were filled in already (in one pass over
// the designer's text, ParamLiteral::Script): it is evaluated as it stands with bindings bound in
// its scope, so that no value is read as script text or as a built-in.
QString EvalFilledJavaScript(const QString &script, const ScriptBindings &bindings, bool *ok = nullptr);
QString EvalFilledJavaScript(const QString &script, bool *ok = nullptr);
// The same, interrupted also when stop is set (from another thread); *end says how it ended.
QString EvalFilledJavaScript(const QString &script, const ScriptBindings &bindings, const RunStop *stop,
                             ScriptEnd *end);

// The result texts of the script control: undefined and null "", booleans "-1" / "0", whole
// numbers in the 32-bit range "%d", other numbers "%f", strings as they are (every Unicode
// character kept), anything else (objects, arrays, functions) "".
QString ScriptValueToText(const QJSValue &value);
