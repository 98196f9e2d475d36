program booleans;
{$mode objfpc}{$H+}
var
  a, b: Boolean;
  n: Integer;

function Touch(var count: Integer; value: Boolean): Boolean;
begin
  Inc(count);
  Result := value;
end;

begin
  a := True; b := False;
  WriteLn(a and b, ' ', a or b, ' ', a xor b, ' ', not a, ' ', a = b, ' ', a > b);
  n := 0;
  if Touch(n, False) and Touch(n, True) then WriteLn('both');
  if Touch(n, True) or Touch(n, True) then WriteLn('either');
  WriteLn('evaluated ', n);
  WriteLn(Ord(True), ' ', Ord(False), ' ', Integer(True));
end.
