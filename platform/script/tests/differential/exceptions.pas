program exceptions;
{$mode objfpc}{$H+}
uses SysUtils;

function SafeDiv(a, b: Integer): Integer;
begin
  try
    Result := a div b;
  except
    Result := -1;
  end;
end;

procedure Check(n: Integer);
begin
  if n < 0 then raise Exception.Create('negative: ' + IntToStr(n));
  WriteLn('ok ', n);
end;

var
  i: Integer;
begin
  WriteLn(SafeDiv(10, 2), ' ', SafeDiv(1, 0));
  for i := 1 downto -1 do
    try
      Check(i);
    except
      on E: Exception do WriteLn('caught ', E.Message);
    end;
  try
    try
      Check(-5);
    finally
      WriteLn('finally runs');
    end;
  except
    on E: Exception do WriteLn('outer ', E.Message);
  end;
  try
    try
      raise Exception.Create('first');
    except
      WriteLn('handling');
      raise;
    end;
  except
    on E: Exception do WriteLn('re-raised ', E.Message);
  end;
end.
