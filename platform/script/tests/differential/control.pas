program control;
{$mode objfpc}{$H+}
var
  i, j, total: Integer;
  s: string;
begin
  total := 0;
  for i := 1 to 10 do
  begin
    if i mod 2 = 0 then continue;
    if i > 7 then break;
    total := total + i;
  end;
  WriteLn('total=', total);
  for i := 5 downto 1 do Write(i);
  WriteLn;
  i := 0;
  while i < 100 do i := i * 2 + 1;
  WriteLn(i);
  i := 0;
  repeat
    i := i + 7;
  until i mod 5 = 0;
  WriteLn(i);
  for i := 0 to 12 do
    case i of
      0: Write('zero ');
      1, 2, 3: Write('small ');
      4..9: Write('mid ');
    else
      Write('big ');
    end;
  WriteLn;
  s := 'beta';
  case s of
    'alpha': WriteLn('A');
    'beta': WriteLn('B');
  else
    WriteLn('?');
  end;
  for i := 1 to 3 do
    for j := 1 to 3 do
    begin
      if j > i then break;
      Write(i * j, ' ');
    end;
  WriteLn;
  if (i > 0) and not (i > 10) or False then WriteLn('logic ok') else WriteLn('logic bad');
end.
