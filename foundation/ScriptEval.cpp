#include "foundation/ScriptEval.h"

#include "foundation/BuiltIns.h"
#include "foundation/DebugText.h"
#include "foundation/Session.h"

#include <QJSEngine>

#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Interrupts the engine when the evaluation outlives the time limit.
class Watchdog {
public:
    explicit Watchdog(QJSEngine &engine)
        : m_thread([this, &engine] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::milliseconds(kScriptTimeLimitMs),
                                   [this] { return m_finished; })) {
                  m_fired = true;
                  engine.setInterrupted(true);
              }
          })
    {
    }
    ~Watchdog() { stop(); }

    // Ends the watch; true when the time limit was reached first.
    bool stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_fired = false;
    std::thread m_thread;
};

void debugText(const QString &text)
{
    if (g_bDebugMessages)
        SendDebugText(text);
}

} // namespace

QString ScriptValueToText(const QJSValue &value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    if (value.isNumber()) {
        const double d = value.toNumber();
        if (std::isfinite(d) && d == std::trunc(d) && d >= INT_MIN && d <= INT_MAX)
            return QString::asprintf("%d", int(d));
        return QString::asprintf("%f", d);
    }
    // A text stays the text, every character of it (not only those of the ANSI code page).
    if (value.isString())
        return value.toString();
    return {};
}

namespace {

// Evaluates script with bindings in its scope; shown is what the debug window names as the
// statement.
QString evaluate(const QString &script, const QString &shown, const ScriptBindings &bindings, bool *ok)
{
    if (ok)
        *ok = true;
    debugText(QStringLiteral("JavaScript语句:") + shown);

    QJSEngine engine;
    QJSValue scope = engine.globalObject();
    for (const ScriptBinding &binding : bindings)
        scope.setProperty(binding.name, binding.number ? QJSValue(binding.value.toDouble()) : QJSValue(binding.value));
    QStringList stack;
    QJSValue result;
    bool timedOut;
    {
        Watchdog watchdog(engine);
        result = engine.evaluate(script, QString(), 1, &stack);
        timedOut = watchdog.stop();
    }

    const bool failed = timedOut || result.isError() || !stack.isEmpty();
    if (failed) {
        const QString error = timedOut ? QStringLiteral("JavaScript执行超时") : result.toString();
        if (ok)
            *ok = false;
        debugText(QStringLiteral("JavaScript错误:") + error);
        return {};
    }

    const QString text = ScriptValueToText(result);
    debugText(QStringLiteral("JavaScript结果:") + text);
    return text;
}

} // namespace

QString EvalJavaScript(const QString &expression, bool *ok)
{
    QString refusal;
    ScriptBindings bindings;
    const QString script = FillReferences(expression, {{}, {}, UserBuiltIns()}, ParamLiteral::Script,
                                          nullptr, &refusal, &bindings);
    if (refusal.isEmpty())
        return evaluate(script, expression, bindings, ok);
    if (ok)
        *ok = false;
    debugText(QStringLiteral("JavaScript错误:") + refusal);
    return {};
}

QString EvalFilledJavaScript(const QString &script, const ScriptBindings &bindings, bool *ok)
{
    return evaluate(script, script, bindings, ok);
}

QString EvalFilledJavaScript(const QString &script, bool *ok)
{
    return evaluate(script, script, {}, ok);
}
