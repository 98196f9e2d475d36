// The script engine against Lua 5.4 embedded in the same process, on the
// same scripts: a numeric loop, string building, function calls, and a
// typical formula compiled once and evaluated 100 000 times with two host
// functions. Prints one row per script; ratio = engine time / Lua time
// (below 1: the engine is faster). Each figure is the best of three runs.
//
//   bench_script [part of a script name ...]   default: all scripts

#include "bench/benchtiming.h"
#include "platform/script/engine.h"

#include <lua.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

using kt::script::Engine;

using kt::bench::Clock;
using kt::bench::seconds;
using kt::bench::secondsSince;

namespace {

// Runs the work three times and returns the shortest elapsed time in seconds; the first round
// always replaces the starting value.
double bestOfThree(const std::function<void()> &work)
{
    double best = 1e100;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        work();
        best = std::min(best, secondsSince(start));
    }
    return best;
}

// One benchmark: the same program in the engine's Pascal-like language and in Lua, each leaving
// its value in a global named result.
struct Case {
    const char *name;
    const char *pascal;
    const char *lua;
    int evaluations;   // runs of the compiled script per measurement
};

// Only the formula runs many times per measurement; the other scripts run once, so their time is a
// single full run.
const Case kCases[] = {
    {"numeric loop",
     "var i, s: Integer; x: Double;\n"
     "begin\n"
     "  s := 0; x := 0;\n"
     "  for i := 1 to 3000000 do begin\n"
     "    s := (s + i * 7) mod 1000003;\n"
     "    x := x + i / 2;\n"
     "  end;\n"
     "  result := s + Round(x) mod 7;\n"
     "end.",
     "local s, x = 0, 0.0\n"
     "for i = 1, 3000000 do\n"
     "  s = (s + i * 7) % 1000003\n"
     "  x = x + i / 2\n"
     "end\n"
     "result = s + math.floor(x + 0.5) % 7\n",
     1},
    {"string building",
     "var i, n: Integer; s, line: string;\n"
     "begin\n"
     "  n := 0; line := '';\n"
     "  for i := 1 to 300000 do begin\n"
     "    s := 'item' + IntToStr(i);\n"
     "    line := line + s + ';';\n"
     "    if Length(line) > 200 then begin n := n + Length(line); line := ''; end;\n"
     "  end;\n"
     "  result := n;\n"
     "end.",
     "local n, line = 0, ''\n"
     "for i = 1, 300000 do\n"
     "  local s = 'item' .. tostring(i)\n"
     "  line = line .. s .. ';'\n"
     "  if #line > 200 then n = n + #line; line = '' end\n"
     "end\n"
     "result = n\n",
     1},
    {"function calls",
     "function Fib(n: Integer): Integer;\n"
     "begin\n"
     "  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);\n"
     "end;\n"
     "function AddMul(a, b: Integer): Integer;\n"
     "begin\n"
     "  Result := a * 2 + b;\n"
     "end;\n"
     "var i, s: Integer;\n"
     "begin\n"
     "  s := Fib(25);\n"
     "  for i := 1 to 500000 do s := (s + AddMul(i, 3)) mod 1000003;\n"
     "  result := s;\n"
     "end.",
     "local function Fib(n)\n"
     "  if n < 2 then return n else return Fib(n - 1) + Fib(n - 2) end\n"
     "end\n"
     "local function AddMul(a, b) return a * 2 + b end\n"
     "local s = Fib(25)\n"
     "for i = 1, 500000 do s = (s + AddMul(i, 3)) % 1000003 end\n"
     "result = s\n",
     1},
    {"formula x100000",
     "var qty, price, amount: Double;\n"
     "begin\n"
     "  qty := XFieldAsFloat('detail', 'quantity');\n"
     "  price := XFieldAsFloat('detail', 'price');\n"
     "  amount := XRoundTo(qty * price, -2);\n"
     "  if amount > 1000 then result := amount * 0.95 else result := amount;\n"
     "end.",
     "local qty = XFieldAsFloat('detail', 'quantity')\n"
     "local price = XFieldAsFloat('detail', 'price')\n"
     "local amount = XRoundTo(qty * price, -2)\n"
     "if amount > 1000 then result = amount * 0.95 else result = amount end\n",
     100000},
};

// The host side both engines call: a field look-up and a rounding.
double fieldValue(bool quantity) { return quantity ? 12.5 : 99.99; }
// Negative digits mean decimal places: digits −2 gives scale 100, so 3.14159 becomes 314.159,
// rounds to 314 and returns 3.14.
double roundTo(double value, int digits)
{
    const double scale = std::pow(10.0, -digits);
    return std::nearbyint(value * scale) / scale;
}

// Only the second argument, the field name, is read; the table name is ignored. One number is
// pushed and one result returned.
int luaField(lua_State *L)
{
    lua_pushnumber(L, fieldValue(std::strcmp(luaL_checkstring(L, 2), "quantity") == 0));
    return 1;
}

int luaRoundTo(lua_State *L)
{
    lua_pushnumber(L, roundTo(luaL_checknumber(L, 1), int(luaL_checkinteger(L, 2))));
    return 1;
}

// One callback serves both host functions. The name is matched in upper case, and any name other
// than XFIELDASFLOAT is treated as the rounding call.
QVariant engineHost(const QString &name, std::span<const QVariant> args)
{
    if (name == QLatin1String("XFIELDASFLOAT"))
        return fieldValue(args[1].toString() == QLatin1String("quantity"));
    return roundTo(args[0].toDouble(), args[1].toInt());
}

double runEngine(const Case &c, QVariant &result)
{
    Engine engine;
    engine.setStepLimit(0);
    // Declares result so the script can assign to it and runEngine can read it back after each
    // run.
    engine.addVariable(QStringLiteral("result"), 0);
    engine.addFunction(QStringLiteral("function XFieldAsFloat(s_table,s_field:string;i_flag:integer=0):double"), engineHost);
    engine.addFunction(QStringLiteral("function XRoundTo(d_value:double;i_digit:integer):double;"), engineHost);
    // Compiling happens once, outside the timed part; a compile error ends the program with status
    // 1.
    if (!engine.compile(QString::fromUtf8(c.pascal))) {
        std::fprintf(stderr, "%s: %s\n", c.name, qPrintable(engine.error().toString()));
        std::exit(1);
    }
    return bestOfThree([&] {
        for (int k = 0; k < c.evaluations; ++k) {
            if (!engine.run()) {
                std::fprintf(stderr, "%s: %s\n", c.name, qPrintable(engine.error().toString()));
                std::exit(1);
            }
            // The result is read after every evaluation, matching the global lookup on the Lua
            // side, so both timings include it.
            result = engine.variable(QStringLiteral("result"));
        }
    });
}

double runLua(const Case &c, double &result)
{
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "XFieldAsFloat", luaField);
    lua_register(L, "XRoundTo", luaRoundTo);
    // Compiles the chunk once and leaves it as a function on top of the stack for the runs below.
    if (luaL_loadstring(L, c.lua) != LUA_OK) {
        std::fprintf(stderr, "%s (Lua): %s\n", c.name, lua_tostring(L, -1));
        std::exit(1);
    }
    const double t = bestOfThree([&] {
        for (int k = 0; k < c.evaluations; ++k) {
            // lua_pcall pops the function it calls, so a copy is pushed each time to keep the
            // compiled chunk for the next evaluation.
            lua_pushvalue(L, -1);
            if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
                std::fprintf(stderr, "%s (Lua): %s\n", c.name, lua_tostring(L, -1));
                std::exit(1);
            }
            // Reading result and popping it leaves the stack as it was, with only the compiled
            // chunk on it.
            lua_getglobal(L, "result");
            result = lua_tonumber(L, -1);
            lua_pop(L, 1);
        }
    });
    lua_close(L);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    std::printf("| script | engine (ms) | Lua 5.4 (ms) | results (engine / Lua) | ratio |\n|---|---:|---:|---|---:|\n");
    for (const Case &c : kCases) {
        // With no arguments every script runs; otherwise a script runs when its name contains any
        // one argument as a substring.
        bool wanted = argc < 2;
        for (int k = 1; k < argc; ++k)
            wanted = wanted || std::strstr(c.name, argv[k]) != nullptr;
        if (!wanted)
            continue;
        QVariant engineResult;
        double luaResult = 0;
        // The engine runs before Lua, each in its own fresh state. The printed ratio is engine
        // time over Lua time.
        const double e = runEngine(c, engineResult);
        const double l = runLua(c, luaResult);
        std::printf("| %s | %.1f | %.1f | %s / %.10g | %.2f |\n", c.name, e * 1000, l * 1000,
                    qPrintable(engineResult.toString()), luaResult, e / l);
    }
    return 0;
}
