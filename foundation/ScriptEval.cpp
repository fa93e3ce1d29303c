#include "foundation/ScriptEval.h"

#include "foundation/BuiltIns.h"
#include "foundation/DebugText.h"
#include "foundation/RunStop.h"
#include "foundation/Session.h"

#include <QJSEngine>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator hands out every block itself: glibc's count stays empty.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// What the process holds: its resident pages (the script engine's own heap is mapped pages) and
// the bytes its allocator has handed out (a block reused from freed memory adds no resident page).
struct Held {
    qint64 resident = 0;
    qint64 allocated = 0;
};

Held heldNow()
{
    Held held;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        long long size = 0, pages = 0;
        if (std::fscanf(statm, "%lld %lld", &size, &pages) == 2)
            held.resident = qint64(pages) * qint64(::sysconf(_SC_PAGESIZE));
        std::fclose(statm);
    }
#if defined(__SANITIZE_ADDRESS__)
    held.allocated = qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 allocator = ::mallinfo2();
    held.allocated = qint64(allocator.uordblks + allocator.hblkhd);
#endif
    return held;
}

// How much more the process holds than it did, by either count.
qint64 grownSince(const Held &start)
{
    const Held now = heldNow();
    return std::max(now.resident - start.resident, now.allocated - start.allocated);
}

// Interrupts the engine when the evaluation outlives the time limit, grows the process past the
// memory limit, or the caller's stop is set.
class Watchdog {
public:
    // The time and memory are counted from here, before the evaluation begins: the watching
    // thread may start only after the script has made its first allocations.
    Watchdog(QJSEngine &engine, const RunStop *stop)
        : m_thread([this, &engine, stop, deadline = std::chrono::steady_clock::now()
                                                      + std::chrono::milliseconds(kScriptTimeLimitMs),
                    start = heldNow()] {
              constexpr auto kLook = std::chrono::milliseconds(10);
              std::unique_lock lock(m_mutex);
              while (!m_done.wait_for(lock, kLook, [this] { return m_finished; })) {
                  if (stop && stop->Stopped())
                      m_fired = ScriptEnd::Stopped;
                  else if (std::chrono::steady_clock::now() >= deadline)
                      m_fired = ScriptEnd::TimedOut;
                  else if (grownSince(start) > kScriptMemoryLimitBytes)
                      m_fired = ScriptEnd::OverMemory;
                  else
                      continue;
                  engine.setInterrupted(true);
                  return;
              }
          })
    {
    }
    ~Watchdog() { stop(); }

    // Ends the watch; why it interrupted the engine (Done when it did not).
    ScriptEnd stop()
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
    ScriptEnd m_fired = ScriptEnd::Done;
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
QString evaluate(const QString &script, const QString &shown, const ScriptBindings &bindings, bool *ok,
                 const RunStop *stop = nullptr, ScriptEnd *end = nullptr)
{
    if (ok)
        *ok = true;
    if (end)
        *end = ScriptEnd::Done;
    debugText(QStringLiteral("JavaScript语句:") + shown);

    QJSEngine engine;
    QJSValue scope = engine.globalObject();
    for (const ScriptBinding &binding : bindings)
        scope.setProperty(binding.name, binding.number ? QJSValue(binding.value.toDouble()) : QJSValue(binding.value));
    QStringList stack;
    QJSValue result;
    ScriptEnd interrupted;
    {
        Watchdog watchdog(engine, stop);
        result = engine.evaluate(script, QString(), 1, &stack);
        interrupted = watchdog.stop();
    }

    const bool failed = interrupted != ScriptEnd::Done || result.isError() || !stack.isEmpty();
    if (failed) {
        const QString error = interrupted == ScriptEnd::TimedOut ? QStringLiteral("JavaScript执行超时")
            : interrupted != ScriptEnd::Done                     ? QStringLiteral("JavaScript") + ScriptEndText(interrupted)
                                                                 : result.toString();
        if (end)
            *end = interrupted != ScriptEnd::Done ? interrupted : ScriptEnd::Failed;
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

QString EvalFilledJavaScript(const QString &script, const ScriptBindings &bindings, const RunStop *stop,
                             ScriptEnd *end)
{
    return evaluate(script, script, bindings, nullptr, stop, end);
}

QString ScriptEndText(ScriptEnd end)
{
    switch (end) {
    case ScriptEnd::TimedOut:
        return QStringLiteral("执行超过%1秒,已中止").arg(kScriptTimeLimitMs / 1000);
    case ScriptEnd::OverMemory:
        return QStringLiteral("占用内存超过%1MB,已中止").arg(kScriptMemoryLimitBytes / (1024 * 1024));
    case ScriptEnd::Stopped:
        return QStringLiteral("随请求一起被中止");
    case ScriptEnd::Done:
    case ScriptEnd::Failed:
        break;
    }
    return {};
}
