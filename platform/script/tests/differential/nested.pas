program nested;
{$mode objfpc}{$H+}
uses SysUtils;

var
  counter: Integer;

function Total(n: Integer): Integer;
var sum: Integer;
  procedure Add(k: Integer);
  begin
    sum := sum + k;
  end;
  function Twice(x: Integer): Integer;
  begin
    Twice := x * 2;
  end;
var i: Integer;
begin
  sum := 0;
  for i := 1 to n do Add(Twice(i));
  Result := sum;
end;

procedure Collect(limit: Integer; var text: string);
var seen: array[0..9] of Boolean;
  procedure Mark(k: Integer);
    procedure Note;
    begin
      text := text + IntToStr(k);
      Inc(counter);
    end;
  begin
    if (k > limit) or seen[k] then Exit;
    seen[k] := True;
    Note;
    Mark(k * 2);
    Mark(k + 3);
  end;
var k: Integer;
begin
  for k := 0 to 9 do seen[k] := False;
  Mark(1);
end;

function Parity(n: Integer): string;
  function IsOdd(k: Integer): Boolean; forward;
  function IsEven(k: Integer): Boolean;
  begin
    if k = 0 then Result := True else Result := IsOdd(k - 1);
  end;
  function IsOdd(k: Integer): Boolean;
  begin
    if k = 0 then Result := False else Result := IsEven(k - 1);
  end;
begin
  if IsEven(n) then Result := 'even' else Result := 'odd';
end;

function Chain(n: Integer): string;
var mark: string;
  function Deeper: string;
  begin
    if n > 0 then Result := Chain(n - 1) else Result := '';
    Result := Result + mark;
  end;
begin
  mark := Chr(Ord('a') + n);
  Result := Deeper;
end;

function Shadow(x: Integer): Integer;
var y: Integer;
  function Inner(x: Integer): Integer;
  var y: Integer;
  begin
    y := x * 10;
    Result := y + 1;
  end;
begin
  y := 5;
  Result := Inner(x + 1) + x + y;
end;

function Accumulate(n: Integer): Integer;
  procedure Step(k: Integer);
  begin
    if k > n then Exit;
    Accumulate := Result + k;
    Step(k + 1);
  end;
begin
  Result := 0;
  Step(1);
end;

var
  s: string;
begin
  WriteLn(Total(10), ' ', Total(3));
  s := '';
  counter := 0;
  Collect(9, s);
  WriteLn(s, ' ', counter);
  WriteLn(Parity(7), ' ', Parity(10));
  WriteLn(Chain(3));
  WriteLn(Shadow(2));
  WriteLn(Accumulate(10));
end.
