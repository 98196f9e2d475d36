// The language as scripts use it: each case is a script and the text its
// WriteLn calls must produce.

#include "scriptrunner.h"

#include <gtest/gtest.h>

namespace {

// One script and the exact text its Write and WriteLn calls must produce, with each WriteLn ending
// in a single \n.
struct Case {
    const char *name;
    const char *source;
    const char *output;
};

// Runs each case in its own engine through runScript, so cases share no variables. EXPECT is used
// rather than ASSERT, so a failing case reports its name and the rest still run.
void expectOutputs(const Case *cases, size_t count)
{
    for (size_t k = 0; k < count; ++k) {
        const ScriptRun r = runScript(QString::fromUtf8(cases[k].source));
        // Both checks run even when ran is false, so a script that stops early still shows how
        // much output it produced.
        EXPECT_TRUE(r.ran) << cases[k].name << ": " << qPrintable(r.error.toString());
        EXPECT_EQ(r.output, QString::fromUtf8(cases[k].output)) << cases[k].name;
    }
}

} // namespace

// A script may be bare statements or a full program with header and uses clause. Text after 'end.'
// is ignored, declarations may sit between bare statements, and identifiers match without regard
// to case.
TEST(Language, ProgramShapeCommentsAndCase)
{
    // const N = 3 * 4 is folded to 12, and WriteLn prints its arguments with no separator, so N
    // and S give '12abc'.
    const Case cases[] = {
        {"bare statements", "WriteLn(1 + 2);", "3\n"},
        {"program header and uses", "program p; uses SysUtils, Classes; begin WriteLn('x') end.", "x\n"},
        {"text after the final end is ignored", "begin WriteLn(1) end. this is not read", "1\n"},
        {"three comment styles", "// line\n{ brace } (* paren *) WriteLn(5); { multi\nline }", "5\n"},
        {"identifiers ignore case", "var Abc: Integer; begin aBC := 4; WRITELN(abc) end.", "4\n"},
        {"declarations between statements", "WriteLn(1); var x: Integer; x := 2; WriteLn(x);", "1\n2\n"},
        {"typed constants and expressions", "const N = 3 * 4; S: string = 'ab' + 'c'; begin WriteLn(N, S) end.", "12abc\n"},
        {"initialised variable", "var x: Integer = 7; begin WriteLn(x) end.", "7\n"},
    };
    expectOutputs(cases, std::size(cases));
}

// not binds tightest, then multiplying operators including and, then adding operators including
// or, then relations. So True or False and False is True or (False and False), printed TRUE. On
// integers the same words are bitwise: 12 and 10 is 8, and not 0 is -1.
TEST(Language, OperatorsAndPrecedence)
{
    // div truncates toward zero and mod takes the dividend's sign: -17 div 5 is -3 and -17 mod 5
    // is -2, since -3 * 5 - 2 = -17. In the short-circuit case, evaluating a[5] would fall outside
    // 1..2, so 'safe' shows the right operand of and was skipped.
    const Case cases[] = {
        {"mul before add", "WriteLn(2 + 3 * 4);", "14\n"},
        {"div mod", "WriteLn(17 div 5, ' ', 17 mod 5, ' ', -17 div 5, ' ', -17 mod 5);", "3 2 -3 -2\n"},
        {"real division", "WriteLn(7 / 2:0:2);", "3.50\n"},
        {"and binds tighter than or", "WriteLn(True or False and False);", "TRUE\n"},
        {"relational lowest", "WriteLn((1 < 2) = (3 < 4));", "TRUE\n"},
        {"not highest", "WriteLn(not False and False);", "FALSE\n"},
        {"bitwise on integers", "WriteLn(12 and 10, ' ', 12 or 3, ' ', 12 xor 10, ' ', 1 shl 4, ' ', 256 shr 2, ' ', not 0);", "8 15 6 16 64 -1\n"},
        {"unary minus", "WriteLn(-2 * -3, ' ', -(4 - 6));", "6 2\n"},
        {"mixed integer and real", "WriteLn(1 + 0.5:0:1);", "1.5\n"},
        {"short-circuit and", "var a: array[1..2] of Integer; i: Integer; begin i := 5; if (i <= 2) and (a[i] = 0) then WriteLn('no') else WriteLn('safe') end.", "safe\n"},
        {"string concatenation and comparison", "WriteLn('ab' + 'c', ' ', 'abc' < 'abd', ' ', 'a' = 'A');", "abc TRUE FALSE\n"},
        {"char arithmetic through Ord and Chr", "WriteLn(Chr(Ord('a') + 1));", "b\n"},
    };
    expectOutputs(cases, std::size(cases));
}

// After for … downto the counter keeps its last value, 1 in '321 1'. An empty range runs no
// iteration, break and continue affect only the innermost loop, and Exit at top level ends the
// program.
TEST(Language, Statements)
{
    // In the while case, continue skips even i and break fires at i = 9, the first odd value above
    // 7, so 1357 is written. In repeat, i grows by 3 until it passes 10, stopping at 12.
    const Case cases[] = {
        {"if else chain", "var i: Integer; begin for i := 1 to 3 do if i = 1 then Write('a') else if i = 2 then Write('b') else Write('c'); WriteLn end.", "abc\n"},
        {"case ordinal with ranges and else", "var i: Integer; begin for i := 0 to 5 do case i of 0: Write('z'); 1, 2: Write('s'); 3..4: Write('m'); else Write('e') end; WriteLn end.", "zssmme\n"},
        {"case on strings", "var s: string; begin s := 'beta'; case s of 'alpha': WriteLn(1); 'beta': WriteLn(2); end end.", "2\n"},
        {"case on chars", "case 'x' of 'a'..'m': WriteLn('low'); 'n'..'z': WriteLn('high') end;", "high\n"},
        {"for downto keeps last value", "var i: Integer; begin for i := 3 downto 1 do Write(i); WriteLn(' ', i) end.", "321 1\n"},
        {"for with empty range", "var i: Integer; begin for i := 2 to 1 do Write('x'); WriteLn('done') end.", "done\n"},
        {"while with break and continue", "var i: Integer; begin i := 0; while True do begin Inc(i); if i mod 2 = 0 then continue; if i > 7 then break; Write(i) end; WriteLn end.", "1357\n"},
        {"repeat until", "var i: Integer; begin i := 0; repeat i := i + 3 until i > 10; WriteLn(i) end.", "12\n"},
        {"exit leaves the program", "WriteLn(1); Exit; WriteLn(2);", "1\n"},
        {"nested loops break inner only", "var i, j: Integer; begin for i := 1 to 3 do for j := 1 to 3 do begin if j = 2 then break; Write(i, j, ' ') end; WriteLn end.", "11 21 31 \n"},
    };
    expectOutputs(cases, std::size(cases));
}

// Result or the function's own name sets the return value, and var parameters write back to
// variables, array elements and strings. Defaults fill trailing arguments, and a routine may call
// one declared after it.
TEST(Language, RoutinesParametersAndRecursion)
{
    // Fact(20) = 2432902008176640000 needs the Int64 result. In the parameter case a becomes 2
    // only inside P, so x stays 1 while y becomes 10 + 2 = 12. L('a',1) + L('b',2) * L('c',3) is 1
    // + 6 = 7 with log 'abcde', so operands run in source order even where * binds tighter.
    const Case cases[] = {
        {"function result and recursion",
         "function Fact(n: Integer): Int64; begin if n <= 1 then Result := 1 else Result := n * Fact(n - 1) end;\n"
         "begin WriteLn(Fact(20)) end.", "2432902008176640000\n"},
        {"assigning the function name",
         "function Twice(x: Integer): Integer; begin Twice := x * 2 end; begin WriteLn(Twice(21)) end.", "42\n"},
        {"var, const and value parameters",
         "procedure P(a: Integer; var b: Integer; const c: string); begin a := a + 1; b := b + a; WriteLn(c, a) end;\n"
         "var x, y: Integer; begin x := 1; y := 10; P(x, y, 'c='); WriteLn(x, ' ', y) end.", "c=2\n1 12\n"},
        {"var parameter on an array element and a string",
         "procedure Bump(var v: Integer); begin v := v * 10 end; procedure Add(var s: string); begin s := s + '!' end;\n"
         "var a: array[1..3] of Integer; s: string; begin a[2] := 4; Bump(a[2]); s := 'hi'; Add(s); WriteLn(a[2], s) end.", "40hi!\n"},
        {"default parameters",
         "function F(a: Integer; b: Integer = 10; c: string = 'x'): string; begin Result := IntToStr(a + b) + c end;\n"
         "begin WriteLn(F(1), F(1, 2), F(1, 2, 'y')) end.", "11x3x3y\n"},
        {"local variables and constants",
         "function G: Integer; const K = 5; var t: Integer; begin t := K; Result := t * t end; begin WriteLn(G()); WriteLn(G) end.", "25\n25\n"},
        {"mutual recursion in any order",
         "function IsEven(n: Integer): Boolean; begin if n = 0 then Result := True else Result := IsOdd(n - 1) end;\n"
         "function IsOdd(n: Integer): Boolean; begin if n = 0 then Result := False else Result := IsEven(n - 1) end;\n"
         "begin WriteLn(IsEven(10), IsOdd(7)) end.", "TRUETRUE\n"},
        {"exit with a value", "function F(x: Integer): Integer; begin if x > 0 then Exit(1); Result := -1 end; begin WriteLn(F(5), F(-5)) end.", "1-1\n"},
        {"operands evaluated left to right",
         "var log: string; function L(c: string; v: Integer): Integer; begin log := log + c; Result := v end;\n"
         "begin WriteLn(L('a', 1) + L('b', 2) * L('c', 3), ' ', L('d', 1) < L('e', 2), ' ', log) end.", "7 TRUE abcde\n"},
        {"procedure without parentheses", "procedure Hello; begin WriteLn('hello') end; begin Hello; Hello() end.", "hello\nhello\n"},
    };
    expectOutputs(cases, std::size(cases));
}

// Nested routines read and write the locals, parameters, Result and function name of the routines
// around them. Each call uses the enclosing routine's activation that is live at that moment.
TEST(Language, NestedRoutinesSeeTheRoutinesAroundThem)
{
    // In Scale(3, t), each Bump adds Scaled(10) = 30 and then 1, so t goes 1, 32, 63. In 'two
    // levels deep', Inner sets m = 7 twice and log[2] to 2, then Middle adds m for 14. SumFact(5)
    // is (120 + 6) * 100 plus 5 + 3 Fact calls, giving 12608. Depth(3) recurses to 0 and each
    // level appends its own tag on return, giving '0123'. Walk(4) alternates Ping and Pong five
    // times, giving 'ioioi'.
    const Case cases[] = {
        {"nested procedure writes outer locals",
         "procedure Run; var n: Integer; s: string;\n"
         "  procedure Step(k: Integer); begin n := n + k; s := s + IntToStr(k) end;\n"
         "begin n := 0; s := ''; Step(2); Step(5); WriteLn(n, ' ', s) end;\n"
         "begin Run end.", "7 25\n"},
        {"outer parameters and a var parameter",
         "procedure Scale(factor: Integer; var total: Integer);\n"
         "  function Scaled(x: Integer): Integer; begin Result := x * factor end;\n"
         "  procedure AddTo(var v: Integer; k: Integer); begin v := v + k end;\n"
         "  procedure Bump; begin AddTo(total, Scaled(10)); total := total + 1 end;\n"
         "begin Bump; Bump end;\n"
         "var t: Integer; begin t := 1; Scale(3, t); WriteLn(t) end.", "63\n"},
        {"the enclosing function's name and Result",
         "function F: Integer;\n"
         "  procedure SetIt; begin F := 40 end;\n"
         "  procedure AddTwo; begin Result := Result + 2 end;\n"
         "begin SetIt; AddTwo end;\n"
         "begin WriteLn(F) end.", "42\n"},
        {"two levels deep",
         "function Outer(a: Integer): string;\n"
         "var log: array[1..2] of Integer;\n"
         "  procedure Middle(b: Integer);\n"
         "  var m: Integer;\n"
         "    procedure Inner; begin m := a + b; log[1] := m; log[2] := log[2] + 1; Result := 'r' end;\n"
         "  begin Inner; Inner; log[1] := log[1] + m end;\n"
         "begin log[2] := 0; Middle(4); Result := Result + IntToStr(log[1]) + ',' + IntToStr(log[2]) end;\n"
         "begin WriteLn(Outer(3)) end.", "r14,2\n"},
        {"siblings call each other",
         "function Walk(n: Integer): string;\n"
         "  procedure Pong(k: Integer); forward;\n"
         "  procedure Ping(k: Integer); begin Result := Result + 'i'; if k > 0 then Pong(k - 1) end;\n"
         "  procedure Pong(k: Integer); begin Result := Result + 'o'; if k > 0 then Ping(k - 1) end;\n"
         "  procedure Start; begin Ping(n) end;\n"
         "begin Result := ''; Start end;\n"
         "begin WriteLn(Walk(4)) end.", "ioioi\n"},
        {"recursion inside a nested function",
         "function SumFact(n: Integer): Integer;\n"
         "var calls: Integer;\n"
         "  function Fact(k: Integer): Integer; begin Inc(calls); if k <= 1 then Fact := 1 else Fact := k * Fact(k - 1) end;\n"
         "begin calls := 0; Result := (Fact(n) + Fact(3)) * 100 + calls end;\n"
         "begin WriteLn(SumFact(5)) end.", "12608\n"},
        {"a nested routine calling its enclosing routine sees its own activation",
         "function Depth(n: Integer): string;\n"
         "var tag: string;\n"
         "  function Below: string; begin if n > 0 then Result := Depth(n - 1) else Result := ''; Result := Result + tag end;\n"
         "begin tag := IntToStr(n); Result := Below end;\n"
         "begin WriteLn(Depth(3)) end.", "0123\n"},
        {"inner declarations hide outer ones",
         "var x: Integer;\n"
         "function Tag: string; begin Tag := 'outer' end;\n"
         "procedure P;\n"
         "var x: string;\n"
         "  function Tag: string; begin Tag := 'inner' end;\n"
         "  procedure Q(x: Integer); begin WriteLn(x * 2, Tag) end;\n"
         "begin x := 'p'; Q(4); WriteLn(x) end;\n"
         "begin x := 1; P; WriteLn(x, Tag) end.", "8inner\np\n1outer\n"},
        {"a metadata formula with helpers",
         "function Total(n: Integer): Integer;\n"
         "var sum: Integer;\n"
         "  procedure Add(k: Integer);\n"
         "  begin\n"
         "    sum := sum + k;\n"
         "  end;\n"
         "  function Twice(x: Integer): Integer;\n"
         "  begin\n"
         "    Twice := x * 2;\n"
         "  end;\n"
         "var i: Integer;\n"
         "begin\n"
         "  sum := 0;\n"
         "  for i := 1 to n do Add(Twice(i));\n"
         "  Result := sum;\n"
         "end;\n"
         "begin WriteLn(Total(10), ' ', Total(3)) end.", "110 12\n"},
    };
    expectOutputs(cases, std::size(cases));
}

// Strings index from 1 and count UTF-16 units, so each of the two Chinese characters counts as
// one. Copy clamps its start: Copy(s, 0, 2) gives 'He', and a start past the end gives an empty
// text.
TEST(Language, StringsAreOneBasedUtf16)
{
    // 'a'#13#10'b' is four units long and Ord(#$41) is 65. StringReplace with an empty flag set
    // replaces only the first match of exact case, so 'aXbxc' becomes 'aXb-c'. After SetLength(s,
    // 3), High(s) is 3 and Low(s) is 1.
    const Case cases[] = {
        {"indexing", "var s: string; begin s := 'abc'; WriteLn(s[1], s[3], Length(s)) end.", "ac3\n"},
        {"assigning a character", "var s: string; begin s := 'abc'; s[2] := 'X'; WriteLn(s) end.", "aXc\n"},
        {"Copy Pos Delete Insert", "var s: string; begin s := 'Hello World'; WriteLn(Copy(s, 7, 5), Pos('World', s), Copy(s, 0, 2), '[', Copy(s, 20, 2), ']'); Delete(s, 1, 6); Insert('>', s, 1); WriteLn(s) end.", "World7He[]\n>World\n"},
        {"Chinese text counts UTF-16 units", "WriteLn(Length('青禾'), Copy('青禾软件', 2, 2));", "2禾软\n"},
        {"append in place", "var s: string; i: Integer; begin s := ''; for i := 1 to 5 do s := s + IntToStr(i) + ','; WriteLn(s) end.", "1,2,3,4,5,\n"},
        {"self-concatenation", "var s: string; begin s := 'ab'; s := s + s; WriteLn(s) end.", "abab\n"},
        {"character codes in literals", "WriteLn(Length('a'#13#10'b'), Ord(#$41), 'it''s');", "465it's\n"},
        {"case and trim", "WriteLn(UpperCase('abC'), LowerCase('ABc'), '[', Trim('  x  '), '][', TrimLeft('  x '), '][', TrimRight(' x  '), ']');", "ABCabc[x][x ][ x]\n"},
        {"StringReplace and QuotedStr", "WriteLn(StringReplace('aXbxc', 'x', '-', [rfReplaceAll, rfIgnoreCase]), StringReplace('aXbxc', 'x', '-', []), QuotedStr('O''Brien'));", "a-b-caXb-c'O''Brien'\n"},
        {"SetLength High Low on strings", "var s: string; begin s := 'abcdef'; SetLength(s, 3); WriteLn(s, High(s), Low(s)) end.", "abc31\n"},
    };
    expectOutputs(cases, std::size(cases));
}

// in tests membership over values, ranges and strings. Static arrays keep their declared bounds,
// while dynamic arrays start at 0. raise and run-time errors are caught alike, finally runs on
// Exit and on errors, and a bare raise inside except re-raises the current exception.
TEST(Language, SetsArraysAndExceptions)
{
    // For a[0..2, 1..2], High and Low use the first dimension: 21, 2, 2 and 0 give '21220'. In the
    // finally case, P's Exit still prints f1, then f2 prints before the outer except sees the
    // exception and prints e.
    const Case cases[] = {
        {"in on ordinals and ranges", "var i: Integer; begin for i := 0 to 6 do if i in [1, 3..5] then Write(i); WriteLn end.", "1345\n"},
        {"in on chars and strings", "WriteLn('q' in ['a'..'z'], 'Q' in ['a'..'z'], 'beta' in ['alpha', 'beta']);", "TRUEFALSETRUE\n"},
        {"static and multi-dimensional arrays", "var a: array[0..2, 1..2] of Integer; i, j: Integer; begin for i := 0 to 2 do for j := 1 to 2 do a[i, j] := i * 10 + j; WriteLn(a[2, 1], a[0][2], High(a), Low(a)) end.", "21220\n"},
        {"dynamic arrays", "var a: array of string; i: Integer; begin SetLength(a, 3); for i := 0 to High(a) do a[i] := Chr(65 + i); WriteLn(Length(a), a[0], a[2]) end.", "3AC\n"},
        {"array type declaration", "type TRow = array[1..3] of Double; var r: TRow; begin r[3] := 1.5; WriteLn(r[3]:0:1) end.", "1.5\n"},
        {"try except catches raise", "try raise Exception.Create('boom'); WriteLn('not here') except on E: Exception do WriteLn('caught ', E.Message) end;", "caught boom\n"},
        {"try except catches run-time errors", "var a, b: Integer; begin b := 0; try a := 1 div b except WriteLn('div') end end.", "div\n"},
        {"try finally runs on exit and errors", "procedure P; begin try Exit finally WriteLn('f1') end end; begin P; try try raise Exception.Create('x') finally WriteLn('f2') end except WriteLn('e') end end.", "f1\nf2\ne\n"},
        {"re-raise", "try try raise Exception.Create('inner') except WriteLn('first'); raise end except on E: Exception do WriteLn(E.Message) end;", "first\ninner\n"},
    };
    expectOutputs(cases, std::size(cases));
}
