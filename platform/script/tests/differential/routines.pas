program routines;
{$mode objfpc}{$H+}
uses SysUtils;

function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;

function Gcd(a, b: Integer): Integer;
begin
  if b = 0 then Exit(a);
  Result := Gcd(b, a mod b);
end;

procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;

function Describe(n: Integer; const prefix: string = 'n='; width: Integer = 3): string;
begin
  Result := prefix + Format('%*d', [width, n]);
end;

procedure AppendTo(var s: string; part: string);
begin
  s := s + part;
  part := 'changed';
end;

function Power2(n: Integer): Int64;
const Base = 2;
var i: Integer;
begin
  Result := 1;
  for i := 1 to n do Result := Result * Base;
end;

var
  x, y: Integer;
  s, p: string;
begin
  WriteLn(Fib(20), ' ', Gcd(84, 36));
  x := 1; y := 2;
  Swap(x, y);
  WriteLn(x, ' ', y);
  WriteLn(Describe(7), '|', Describe(7, 'v:'), '|', Describe(7, '', 5));
  s := 'a'; p := 'b';
  AppendTo(s, p);
  AppendTo(s, 'c');
  WriteLn(s, ' ', p);
  WriteLn(Power2(40));
end.
