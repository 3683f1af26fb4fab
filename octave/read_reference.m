function cases = read_reference (file)
  % Reads the reference results (tests/support/reference.txt): a struct array
  % with, per case, name, the call's args (mode, n1, n2, x, y, G, B, pivot,
  % n3), inbits and out (x, y, G, B before and after the call, each as
  % {bits of the real parts, bits of the imaginary parts, size}), error (''
  % for a normal return), identifier (the error's) and flag (its bits).
  lines = strsplit (fileread (file), "\n");
  cases = struct ('name', {}, 'args', {}, 'inbits', {}, 'error', {}, 'identifier', {}, 'flag', {}, 'out', {});
  names = 'xyGB';
  for l = 1:numel (lines)
    line = lines{l};
    if (isempty (line) || line(1) == '#')
      continue;
    end
    [key, rest] = strtok (line);
    rest = strtrim (rest);
    switch (key)
      case 'case'
        c = struct ('name', rest, 'args', {cell(1, 9)}, 'inbits', {cell(1, 4)}, 'error', '', 'identifier', '', ...
                    'flag', [], 'out', {cell(1, 4)});
      case 'call'
        v = sscanf (rest, '%d');
        c.args([1 2 3 8 9]) = num2cell (v');
      case {'in', 'out'}
        t = strsplit (rest, ' ');
        k = find (names == t{1});
        m = str2double (t{2});
        n = str2double (t{3});
        v = hex2num (t(4:end));
        re = reshape (v(1:2:end), m, n);
        im = reshape (v(2:2:end), m, n);
        b = {typecast(re(:), 'uint64'), typecast(im(:), 'uint64'), [m n]};
        if (strcmp (key, 'in'))
          c.args{3 + k} = complex (re, im);    % complex even where im is all zero
          c.inbits{k} = b;
        else
          c.out{k} = b;
        end
      case 'error'
        if (! strcmp (rest, '-'))
          c.error = rest;
        end
      case 'identifier'
        if (! strcmp (rest, '-'))
          c.identifier = rest;
        end
      case 'flag'
        c.flag = typecast (hex2num (rest), 'uint64');
      case 'end'
        cases(end+1) = c;
      otherwise
        error ('%s: unknown line "%s"', file, key);
    end
  end
end
