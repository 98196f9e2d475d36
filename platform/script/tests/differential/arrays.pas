program arrays;
{$mode objfpc}{$H+}
uses SysUtils;
type
  TGrid = array[1..3, 1..4] of Integer;
var
  primes: array[0..49] of Boolean;
  grid: TGrid;
  names: array of string;
  i, j, count: Integer;
  line: string;
begin
  for i := 0 to 49 do primes[i] := i >= 2;
  for i := 2 to 49 do
    if primes[i] then
    begin
      j := i * i;
      while j <= 49 do begin primes[j] := False; j := j + i; end;
    end;
  line := '';
  count := 0;
  for i := 0 to 49 do
    if primes[i] then begin line := line + IntToStr(i) + ' '; Inc(count); end;
  WriteLn(count, ': ', line);
  for i := 1 to 3 do
    for j := 1 to 4 do grid[i, j] := i * 10 + j;
  WriteLn(grid[2, 3], ' ', grid[3][4], ' ', Low(grid), ' ', High(grid));
  SetLength(names, 3);
  names[0] := 'ann'; names[1] := 'bob'; names[2] := 'cy';
  for i := Low(names) to High(names) do Write(UpperCase(names[i]), ';');
  WriteLn(' ', Length(names));
  SetLength(names, 5);
  WriteLn(Length(names), '[', names[4], ']');
end.
