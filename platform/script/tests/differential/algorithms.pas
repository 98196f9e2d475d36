program algorithms;
{$mode objfpc}{$H+}
uses SysUtils;
var
  data: array[1..12] of Integer;
  i, j, t, seed: Integer;
  line: string;

function NextRandom: Integer;
begin
  seed := (seed * 75 + 74) mod 65537;
  Result := seed mod 100;
end;

function BinarySearch(value: Integer): Integer;
var lo, hi, mid: Integer;
begin
  Result := -1;
  lo := 1; hi := 12;
  while lo <= hi do
  begin
    mid := (lo + hi) div 2;
    if data[mid] = value then begin Result := mid; Exit; end;
    if data[mid] < value then lo := mid + 1 else hi := mid - 1;
  end;
end;

begin
  seed := 7;
  for i := 1 to 12 do data[i] := NextRandom;
  for i := 1 to 11 do
    for j := 1 to 12 - i do
      if data[j] > data[j + 1] then
      begin
        t := data[j]; data[j] := data[j + 1]; data[j + 1] := t;
      end;
  line := '';
  for i := 1 to 12 do line := line + IntToStr(data[i]) + ',';
  WriteLn(line);
  WriteLn(BinarySearch(data[5]), ' ', BinarySearch(1000));
end.
