program sets;
{$mode objfpc}{$H+}
var
  i: Integer;
  c: Char;
  s: string;
  vowels, digits: Integer;
begin
  for i := 0 to 20 do
    if i in [2, 3, 5, 7, 11..13] then Write(i, ' ');
  WriteLn;
  s := 'Hello World 2024';
  vowels := 0; digits := 0;
  for i := 1 to Length(s) do
  begin
    c := s[i];
    if c in ['a', 'e', 'i', 'o', 'u', 'A', 'E', 'I', 'O', 'U'] then Inc(vowels);
    if c in ['0'..'9'] then Inc(digits, 1);
  end;
  WriteLn('vowels=', vowels, ' digits=', digits);
  WriteLn(not (5 in [1..4]));
end.
