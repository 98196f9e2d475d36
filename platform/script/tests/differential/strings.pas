program strings;
{$mode objfpc}{$H+}
uses SysUtils;
var
  s, t: string;
  i, n: Integer;
  c: Char;
begin
  s := 'Hello, World';
  WriteLn(Length(s), ' ', s[1], s[Length(s)], ' ', Copy(s, 8, 5), ' ', Pos('World', s), ' ', Pos('xyz', s));
  t := s;
  Delete(t, 6, 7);
  WriteLn(t);
  Insert(' there', t, 6);
  WriteLn(t);
  WriteLn(UpperCase(s), ' ', LowerCase(s));
  WriteLn('[', Trim('  pad  '), '][', TrimLeft('  pad  '), '][', TrimRight('  pad  '), ']');
  t := '';
  for i := 1 to 10 do t := t + IntToStr(i mod 3);
  WriteLn(t);
  n := 0;
  for i := 1 to Length(t) do
    if t[i] = '0' then n := n + 1;
  WriteLn('zeros=', n);
  s[1] := 'J';
  WriteLn(s);
  c := 'a';
  WriteLn(Ord(c), ' ', Chr(Ord(c) + 2), ' ', c + 'b');
  WriteLn(StringReplace('a-b-c', '-', '+', [rfReplaceAll]), ' ', StringReplace('a-b-c', '-', '+', []));
  WriteLn(QuotedStr('it''s'), ' ', 'abc' < 'abd', ' ', 'B' > 'a');
  WriteLn(IntToStr(StrToInt('123') + 1), ' ', StrToIntDef('x', -1), ' ', IntToHex(255, 4));
end.
